// The settings store, the registry of the current user kept as one file, through the application's
// profile: values come back as written, a damaged store reads as empty, each write reads the
// file again, never writes over a store it does not wholly understand, never waits without end
// for a lock, and writers in many processes lose nothing.
#include "UiTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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

// The store's folder, emptied: each test starts with no store and nothing left beside it.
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

} // namespace

TEST(Settings, ProfileRoundTripAndDamage)
{
    CWinApp* app = AfxGetApp();
    FreshFolder();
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

TEST(Settings, UnwritableStoreKeepsWhatItHad)
{
    CWinApp* app = AfxGetApp();
    FreshFolder();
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
const tdtest::ChildRole kSettingsWriter{"settings-writer", [] {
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
    FreshFolder();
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
    QFile::remove(StorePath());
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
