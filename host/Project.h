#pragma once
// The project file, as the host and its tools read and write it, with the small helpers they
// share: the lock that makes commands changing one project run one after the other, and the
// save that replaces the file whole. Objects are made through the module's two factory exports
// and seen only through the host contract.
#include "HostContract.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A failure the user is told about; the command exits non-zero and writes nothing.
struct HostError {
    std::string message;
};

// The module's factory pair: from a loaded module, or the module linked into a tool.
struct CObjectFactory {
    PFN_CreateExtensionObject CreateExtensionObject = nullptr;
    PFN_DeleteExtensionObject DeleteExtensionObject = nullptr;
};

struct ObjectDeleter {
    PFN_DeleteExtensionObject pfnDelete;
    void operator()(CExtensionObject* p) const { pfnDelete(p); }
};
using ObjectPtr = std::unique_ptr<CExtensionObject, ObjectDeleter>;

struct HostObject {
    RECT rect{0, 0, 100, 48};
    ObjectPtr object;
    // The bytes the object was read from, when the load was asked to keep them (see
    // CProject::Load); empty for an object made here.
    std::string loaded;
    // For an object too large to keep: the bytes of its settings, the part after its items.
    std::vector<BYTE> loadedSettings;
};

struct HostPage {
    std::string name;
    std::vector<HostObject> objects;
};

// A read-only file over bytes held elsewhere, which outlive it: stored data is read from the
// bytes as they were read or written, not from a copy.
class CBorrowedFile : public CFile {
public:
    CBorrowedFile(const void* pData, size_t nSize) : m_pData(static_cast<const BYTE*>(pData)), m_nSize(nSize) {}
    UINT Read(void* lpBuf, UINT nCount) override
    {
        const size_t n = std::min<size_t>(nCount, m_nSize - m_nPosition);
        std::memcpy(lpBuf, m_pData + m_nPosition, n);
        m_nPosition += n;
        return static_cast<UINT>(n);
    }
    ULONGLONG GetLength() const override { return m_nSize; }
    ULONGLONG GetPosition() const override { return m_nPosition; }
    void Flush() override {}
    void Close() override {}

private:
    const BYTE* m_pData;
    size_t m_nSize;
    size_t m_nPosition = 0;
};

// The largest project file. The reader refuses a larger one, so a save that would write more is
// refused before anything is written.
constexpr ULONGLONG kMaxProjectBytes = TD_MAX_READ_BYTES;

// The project file: "TDPROJ01", the host's format version, then pages with their objects.
class CProject {
public:
    explicit CProject(const CObjectFactory& factory) : m_factory(factory) {}
    // Throws HostError naming the file and offset. With bKeepBytes each object of at most
    // kKeptObjectBytes keeps the bytes it was read from (HostObject::loaded), and a larger one
    // the bytes of its settings (HostObject::loadedSettings): a publish reads settings from them
    // instead of storing each object again.
    void Load(const std::string& path, bool bKeepBytes = false);
    static constexpr size_t kKeptObjectBytes = 1 << 20; // a huge menu is stored again instead
    // Writes beside and renames over (see WriteFileAtomically); a command that changes a project
    // it has read saves through CProjectFile, which holds the project's lock. A project larger
    // than kMaxProjectBytes is refused with a HostError and nothing is written.
    void Save(const std::string& path, bool bMayReplace = true) const;
    HostObject NewObject() const;              // defaults at (0, 0, 100, 48)

    HostPage& Page(const std::string& name);   // throws HostError for an unknown page
    HostObject& Object(const std::string& pageName, int index);
    // For a command that is done with the project and about to end: the objects are kept, still
    // reachable, until the process ends, and the system takes back their memory at once, which
    // is much quicker than freeing a large menu item by item. Destroying an object writes and
    // flushes nothing, so nothing is lost; the project is left without pages.
    void KeepUntilExit();
    // Load for a project that will be kept so: its menus are carved from the load region, which
    // is quicker to fill than the heap and never given back.
    void LoadToKeep(const std::string& path, bool bKeepBytes = false);

    std::vector<HostPage> pages;

private:
    CObjectFactory m_factory;
};

// Why a project's lock is taken, for a command that finds it so: "the project '...' is being
// changed by another command, or is open in an editor (...)". No prefix, no full stop.
std::string ProjectBusyMessage(const std::string& path);
// What a command says while it waits for that lock: the reason above, what ends the wait, and
// that Ctrl+C stops waiting without changing anything.
std::string ProjectLockWaitMessage(const std::string& path);

// Holds an advisory lock on the project file from construction to destruction: a second command
// that changes the same project waits here until the first is done, so neither change is lost.
// Load and Save run under the lock. The lock is on the file itself; since a save puts a new file
// in its place, a waiting command locks again until it holds the file that is now at the path.
// A path that holds no file yet is not locked: there is nothing to lose. A path that holds
// something other than a regular file (or a link to one) is refused.
class CProjectFile {
public:
    // With nWaitMs >= 0 a lock held elsewhere is waited for that long, then refused: the holder
    // is taken for an open editor. Throws HostError.
    explicit CProjectFile(std::string path, int nWaitMs = -1);
    ~CProjectFile();
    CProjectFile(const CProjectFile&) = delete;
    CProjectFile& operator=(const CProjectFile&) = delete;

    const std::string& Path() const { return m_path; }
    bool Existed() const { return m_fd >= 0; } // a file was at the path when the lock was taken
    void Load(CProject& project) const;        // throws HostError naming the file and offset
    // Replaces the file whole (see WriteFileAtomically); with bMayReplace false a file that has
    // appeared at the path meanwhile is kept and the save refused.
    void Save(const CProject& project, bool bMayReplace = true) const;

private:
    std::string m_path;
    int m_fd = -1;
};

// Page names become published file names, so they must be plain names. The check runs on the
// text the module sees; throws HostError.
void CheckPageName(const CString& name);

// Outside text (an argument, a file) decoded as the module will see it. Text that is not
// well-formed UTF-8 is refused with a HostError naming `what` and the byte offset of the fault.
CString DecodeOutside(const std::string& bytes, const std::string& what);
// Bytes fit for a message: controls and every byte above 0x7F shown as \xHH.
std::string Printable(const std::string& bytes);

std::string ToUtf8(const CString& s);
CStringArray ToStringArray(const std::vector<std::string>& items, const std::string& what); // throws HostError
// A file the user named (a project, a picture): written to a new file with a unique name beside
// it, synced, and renamed over it, so a failure leaves the old file whole. A link to a regular
// file is followed and the file it leads to replaced; anything else but a regular file at the
// path is refused. Throws HostError telling what became of the file.
void WriteFileAtomically(const std::string& path, const std::string& bytes, bool bMayReplace = true);
// A file in the publish folder: written beside and renamed into place the same way, but whatever
// stands at the path, a link included, is replaced and never written through.
void WriteSiteFile(const std::string& path, const std::string& bytes);
// A whole regular file of at most TD_MAX_READ_BYTES (64 MiB), read without blocking on a FIFO;
// throws HostError naming the file.
std::string ReadFile(const std::string& path);
// A whole decimal number, the whole text; throws HostError naming `what` otherwise.
int ParseInt(const std::string& text, const std::string& what);
// The folder this program lies in, without a trailing separator.
std::string ExecutableFolder();
