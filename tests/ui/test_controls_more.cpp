// The settings store.
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace tdtest;

// ---- the settings store ----

namespace {

QString StorePath()
{
    return QString::fromStdString(TdSettingsFilePath().ToUtf8());
}

} // namespace

TEST(Settings, ProfileRoundTripAndDamage)
{
    CWinApp* app = AfxGetApp();
    QFile::remove(StorePath());
    EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded", u"none"), CString(u"none"));
    EXPECT_TRUE(app->WriteProfileString(u"Settings", u"LastExpanded", u"Folder | with, commas = and \u00e9"));
    EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded"), CString(u"Folder | with, commas = and \u00e9"));
    EXPECT_TRUE(app->WriteProfileInt(u"Settings", u"Count", -3));
    EXPECT_EQ(static_cast<int>(app->GetProfileInt(u"Settings", u"Count", 0)), -3);
    // Stored under the host's key and profile, one group per key path.
    QFile f(StorePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("TierdropHost"));
    f.close();

    // Damaged stores read as empty and never crash.
    const QByteArray damaged[] = {QByteArray("\xff\xfe\x00[[[\x01\x02", 9), QByteArray("[Software\n=\n\\\\\\"),
                                  QByteArray(5 * 1024 * 1024, 'x')};
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded", u"d"), CString(u"d"));
    }

    // A store that is not well-formed UTF-8 (here an overlong "..") is damaged too.
    QFile::remove(StorePath());
    ASSERT_TRUE(app->WriteProfileString(u"Settings", u"LastExpanded", u"PLACEHOLDER"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(text.contains("PLACEHOLDER"));
    text.replace("PLACEHOLDER", "\xc0\xae\xc0\xae");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded", u"d"), CString(u"d"));
    EXPECT_FALSE(app->WriteProfileString(u"Settings", u"LastExpanded", u"x")); // and never rewritten
}

namespace {

// Sets or clears the file's immutable flag; false where the file system or the rights refuse.
bool SetImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// A file nobody may write while this lives: read-only, and immutable as well for a user whom
// permissions do not stop (tests often run as root).
class UnwritableFile {
public:
    explicit UnwritableFile(const QString& path) : m_path(path)
    {
        QFile::setPermissions(m_path, QFile::ReadOwner);
        if (QFileInfo(m_path).isWritable())
            m_bImmutable = SetImmutable(m_path, true);
    }
    ~UnwritableFile()
    {
        if (m_bImmutable)
            SetImmutable(m_path, false);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;
    bool Holds() const { return m_bImmutable || !QFileInfo(m_path).isWritable(); }

private:
    QString m_path;
    bool m_bImmutable = false;
};

QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Settings, UnwritableStoreKeepsWhatItHad)
{
    CWinApp* app = AfxGetApp();
    QFile::remove(StorePath());
    ASSERT_TRUE(app->WriteProfileString(u"Settings", u"LastExpanded", u"kept"));
    const QByteArray before = Contents(StorePath());
    UnwritableFile locked(StorePath());
    if (!locked.Holds())
        GTEST_SKIP() << "no way here to make a file unwritable for this user";
    EXPECT_FALSE(app->WriteProfileString(u"Settings", u"LastExpanded", u"lost"));
    EXPECT_FALSE(app->WriteProfileString(u"Settings", u"Other", u"new"));
    EXPECT_EQ(Contents(StorePath()), before);
    EXPECT_EQ(app->GetProfileString(u"Settings", u"LastExpanded"), CString(u"kept"));
    // Nothing half-written was left beside it either.
    const QFileInfo store(StorePath());
    EXPECT_EQ(store.dir().entryList(QDir::Files | QDir::Hidden), QStringList(store.fileName()));
}

namespace {

constexpr int kWriters = 24;
constexpr int kValuesEach = 30;

CString WriterEntry(int i)
{
    CString entry;
    entry.Format(u"v%d", i);
    return entry;
}

// The child's part: writes its values into its own section, each write reporting success.
const ChildRole kSettingsWriter{"settings-writer", [] {
    CWinApp* app = AfxGetApp();
    const CString section = CString::FromUtf8(qgetenv("TD_SETTINGS_CHILD").toStdString());
    for (int i = 0; i < kValuesEach; ++i)
        if (!app->WriteProfileString(section, WriterEntry(i), section + WriterEntry(i)))
            return 1;
    return 0;
}};

} // namespace

TEST(Settings, ManyProcessesWriteAtOnceAndNoneIsLost)
{
    // Each write is a read, change and write of the whole file: one built on an older file
    // would take back values that others wrote meanwhile.
    QFile::remove(StorePath());
    const QString exe = QCoreApplication::applicationFilePath();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int n = 0; n < kWriters; ++n) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TD_TEST_CHILD"), QStringLiteral("settings-writer"));
        env.insert(QStringLiteral("TD_SETTINGS_CHILD"), QStringLiteral("W%1").arg(n));
        env.insert(QStringLiteral("TD_KEEP_CONFIG"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"));
        p->setProcessEnvironment(env);
        p->start(exe, QStringList());
        children.push_back(std::move(p));
    }
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString() << p->readAllStandardError().toStdString();
    }
    CWinApp* app = AfxGetApp();
    for (int n = 0; n < kWriters; ++n) {
        CString section;
        section.Format(u"W%d", n);
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(app->GetProfileString(section, WriterEntry(i)), section + WriterEntry(i));
    }
}
