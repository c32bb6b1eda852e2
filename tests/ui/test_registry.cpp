// The settings store's writes: read again from the file every time, never over a store that is
// not wholly understood, and never waiting without end for a lock.
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString StorePath()
{
    return QString::fromStdString(TdSettingsFilePath().ToUtf8());
}

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The store's folder, emptied.
QDir FreshFolder()
{
    QDir dir = QFileInfo(StorePath()).dir();
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir;
}

QStringList Names(const QDir& dir)
{
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(SettingsStore, EachWriteReadsTheFileItselfAndClearsLeftovers)
{
    // Another process changes a value without changing the file's size or time: a reader that
    // trusted what it had read before would show the old value, a writer would put it back.
    CWinApp* app = AfxGetApp();
    FreshFolder();
    ASSERT_TRUE(app->WriteProfileString(u"Settings", u"A", u"aaaa"));
    ASSERT_EQ(app->GetProfileString(u"Settings", u"A"), CString(u"aaaa"));
    const QByteArray path = QFile::encodeName(StorePath());
    struct stat before{};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    QByteArray bytes = Contents(StorePath());
    ASSERT_TRUE(bytes.contains("=aaaa"));
    bytes.replace("=aaaa", "=bbbb");
    {
        QFile f(StorePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(bytes);
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    EXPECT_EQ(app->GetProfileString(u"Settings", u"A"), CString(u"bbbb"));

    ASSERT_TRUE(app->WriteProfileString(u"Settings", u"B", u"x"));
    EXPECT_EQ(app->GetProfileString(u"Settings", u"A"), CString(u"bbbb"));
    EXPECT_EQ(app->GetProfileString(u"Settings", u"B"), CString(u"x"));

    // What a writer killed half-way left beside the store goes with the next write.
    const QDir dir = QFileInfo(StorePath()).dir();
    Put(dir.filePath(QStringLiteral(".hkcu.ini.Ab12Cd34.tmp")), "[Software]\nhalf");
    Put(dir.filePath(QStringLiteral(".hkcu.ini.Ab12Cd34.tmp.lock")), "1\n");
    Put(dir.filePath(QStringLiteral("notes.txt")), "mine");
    ASSERT_TRUE(app->WriteProfileString(u"Settings", u"C", u"y"));
    EXPECT_EQ(Names(dir), (QStringList{QStringLiteral("hkcu.ini"), QStringLiteral("notes.txt")}));
}

TEST(SettingsStore, DamagedStoresAreLeftByteForByte)
{
    const char kGood[] = "[Software]\nTierdropHost\\tierdrop-host\\Settings\\A=kept\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a word alone", QByteArray(kGood) + "VICTIM\n"},
        {"a stray line inside a section", "[Software]\nstray\nTierdropHost\\tierdrop-host\\Settings\\A=kept\n"},
        {"a key without a name", QByteArray(kGood) + "=orphan\n"},
        {"a section name cut short", QByteArray(kGood) + "[Other\nx=1\n"},
        {"a comment", QByteArray(kGood) + "; a note\n"},
        {"a value running over two lines", "[Software]\nx=\"open\ny=closed\"\n"},
        {"a key twice", QByteArray(kGood) + "TierdropHost\\tierdrop-host\\Settings\\A=again\n"},
        {"a text that is not UTF-8", QByteArray(kGood) + "x=\xc0\xae\n"},
        {"an oversized store", QByteArray(kGood) + "x=" + QByteArray(5 * 1024 * 1024, 'x') + "\n"},
    };
    CWinApp* app = AfxGetApp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir dir = FreshFolder();
        Put(StorePath(), c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(app->WriteProfileString(u"Settings", u"A", u"overwritten"));
        EXPECT_FALSE(app->WriteProfileString(u"Settings", u"A", nullptr)); // deleting is a write too
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("was not changed"), std::string::npos) << said;
        EXPECT_EQ(Contents(StorePath()), c.bytes);
        EXPECT_EQ(Names(dir), QStringList(QStringLiteral("hkcu.ini")));
    }

    // A link at the store's name: neither it nor the file it points to is written.
    const QDir dir = FreshFolder();
    const QString target = dir.absoluteFilePath(QStringLiteral("../elsewhere.ini"));
    Put(target, kGood);
    ASSERT_TRUE(QFile::link(target, StorePath()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app->WriteProfileString(u"Settings", u"A", u"overwritten"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("symbolic link"), std::string::npos);
    EXPECT_EQ(QFileInfo(StorePath()).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    EXPECT_EQ(Contents(target), QByteArray(kGood));
    QFile::remove(target);
}

TEST(SettingsStore, ALockThatCannotBeTakenFailsTheWrite)
{
    CWinApp* app = AfxGetApp();
    const QDir dir = FreshFolder();
    ASSERT_TRUE(app->WriteProfileString(u"Settings", u"A", u"kept"));
    const QByteArray before = Contents(StorePath());

    // The settings class's lock file is a folder: it can never be taken.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("hkcu.ini.lock")));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app->WriteProfileString(u"Settings", u"A", u"lost"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("hkcu.ini.lock' is not a file"), std::string::npos) << said;
    EXPECT_NE(said.find("is not saved"), std::string::npos) << said;
    EXPECT_EQ(Contents(StorePath()), before);
    ASSERT_TRUE(dir.rmdir(QStringLiteral("hkcu.ini.lock")));

    // The folder is locked by another writer that does not give it up.
    const int held = ::open(QFile::encodeName(dir.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app->WriteProfileString(u"Settings", u"A", u"lost"), FALSE);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("kept it locked"), std::string::npos) << said;
    ::close(held);
    EXPECT_EQ(app->GetProfileString(u"Settings", u"A"), CString(u"kept"));
    EXPECT_TRUE(app->WriteProfileString(u"Settings", u"A", u"now"));
}
