// The shell's "open".
#include "OpenRecorder.h"
#include "QtText.h"
#include "ShellApi.h"
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>

using namespace tdtest;

// The shell's "open" hands a file to the desktop's opener; what it cannot open it names on
// standard error with the reason, for callers that ignore the result.
TEST(Shell, OpenSaysWhichFileItCouldNotOpenAndWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString manual = dir.filePath(QStringLiteral("Tierdrop.pdf"));
    QFile made(manual);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    const QString missing = dir.filePath(QStringLiteral("Missing.pdf"));
    const struct {
        const char* name;
        QString file;
        bool opener; // a program is set up to open files
        std::intptr_t result;
        const char* said; // on standard error after the quoted path; "" for nothing
    } cases[] = {
        {"opened", manual, true, 42, ""},
        {"no such file", missing, true, 2, "there is no such file"},
        {"nothing opens it", manual, false, 31, "the desktop has no program set up to open it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRecorder recorder;
        if (c.opener)
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        const CString path = TdFromQString(c.file);
        ::testing::internal::CaptureStderr();
        const auto result = reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, u"open", path, nullptr, nullptr, SW_SHOWNORMAL));
        const std::string said = ::testing::internal::GetCapturedStderr();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        EXPECT_EQ(result, c.result);
        const std::string line = "cannot open '" + c.file.toStdString() + "': " + c.said;
        if (*c.said) {
            EXPECT_NE(said.find(line), std::string::npos) << said;
            EXPECT_TRUE(recorder.opened.isEmpty());
        } else {
            EXPECT_EQ(said.find("cannot open"), std::string::npos) << said;
            EXPECT_EQ(recorder.opened, QStringList{QUrl::fromLocalFile(c.file).toString()});
        }
    }
}
