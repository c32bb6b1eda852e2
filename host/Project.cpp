#include "HostApp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kMagic[8] = {'T', 'D', 'P', 'R', 'O', 'J', '0', '1'};
constexpr int kHostVersion = 1;
} // namespace

std::string ToUtf8(const CString& s)
{
    return s.ToUtf8();
}

CStringArray ToStringArray(const std::vector<std::string>& items, const std::string& what)
{
    CStringArray a;
    for (const auto& s : items)
        a.Add(DecodeOutside(s, what));
    return a;
}

std::string Printable(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

CString DecodeOutside(const std::string& bytes, const std::string& what)
{
    CString text;
    size_t offset = 0;
    if (!CString::TryFromUtf8(bytes, text, &offset))
        throw HostError{what + " is not valid UTF-8 (byte offset " + std::to_string(offset) + "): '" +
                        Printable(bytes) + "'"};
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HostError{"cannot read '" + path + "': " + std::strerror(errno)};
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        throw HostError{"cannot read '" + path + "'"};
    return ss.str();
}

void WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw HostError{"cannot write '" + path + "': " + std::strerror(errno)};
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw HostError{"cannot write '" + path + "': " + std::strerror(err)};
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw HostError{"cannot write '" + path + "': " + std::strerror(err)};
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw HostError{"cannot replace '" + path + "': " + std::strerror(err)};
    }
}

void CheckPageName(const CString& name)
{
    // A name that does not come back from UTF-8 (a lone surrogate) has no file name of its own.
    const std::string bytes = name.ToUtf8();
    if (name.IsEmpty() || name == u"." || name == u".." || name.FindOneOf(u"/\\") >= 0 ||
        bytes.find('\0') != std::string::npos || CString::FromUtf8(bytes) != name)
        throw HostError{"'" + Printable(bytes) + "' cannot be a page name: use a plain file name without folders"};
}

HostObject CProject::NewObject() const
{
    CExtensionObject* p = m_module.CreateExtensionObject();
    if (!p)
        throw HostError{"the module could not create an object"};
    HostObject o{RECT{0, 0, 100, 48}, ObjectPtr(p, ObjectDeleter{&m_module})};
    o.object->Move(&o.rect);
    return o;
}

void CProject::Load(const std::string& path)
{
    std::string bytes = ReadFile(path);
    CMemFile file(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    std::vector<HostPage> loaded;
    try {
        char magic[8];
        if (ar.Read(magic, 8) != 8 || std::memcmp(magic, kMagic, 8) != 0)
            throw HostError{"'" + path + "' is not a Tierdrop project (no TDPROJ01 header)"};
        int version;
        ar >> version;
        if (version != kHostVersion)
            throw HostError{"'" + path + "' has project format version " + std::to_string(version) +
                            ", this host reads version " + std::to_string(kHostVersion)};
        DWORD nPages = ar.ReadCount();
        for (DWORD i = 0; i < nPages; ++i) {
            HostPage page;
            CString name;
            ar >> name;
            page.name = name.ToUtf8();
            try {
                CheckPageName(name); // a crafted file must not publish outside its folder
            } catch (const HostError& e) {
                throw HostError{"'" + path + "' holds a page that cannot be published: " + e.message};
            }
            DWORD nObjects = ar.ReadCount();
            for (DWORD k = 0; k < nObjects; ++k) {
                HostObject o = NewObject();
                ar >> o.rect.left >> o.rect.top >> o.rect.right >> o.rect.bottom;
                o.object->Serialize(ar);
                o.object->Move(&o.rect);
                page.objects.push_back(std::move(o));
            }
            loaded.push_back(std::move(page));
        }
        if (file.GetPosition() != file.GetLength() || ar.Read(magic, 1) != 0)
            throw HostError{"'" + path + "' has unexpected data after the last page (byte offset " +
                            std::to_string(ar.GetOffset()) + ")"};
    } catch (const CArchiveException& e) {
        CArchiveException named(e.m_cause, e.m_lOffset, CString::FromUtf8(path));
        throw HostError{"cannot read the project " + named.Describe()};
    }
    pages = std::move(loaded);
}

void CProject::Save(const std::string& path) const
{
    CMemFile file(64 * 1024);
    try {
        CArchive ar(&file, CArchive::store);
        ar.Write(kMagic, 8);
        ar << kHostVersion;
        ar.WriteCount(static_cast<DWORD>(pages.size()));
        for (const HostPage& page : pages) {
            ar << CString::FromUtf8(page.name);
            ar.WriteCount(static_cast<DWORD>(page.objects.size()));
            for (const HostObject& o : page.objects) {
                ar << static_cast<int>(o.rect.left) << static_cast<int>(o.rect.top) << static_cast<int>(o.rect.right)
                   << static_cast<int>(o.rect.bottom);
                o.object->Serialize(ar);
            }
        }
        ar.Close();
    } catch (const CArchiveException& e) {
        throw HostError{std::string("cannot save the project '") + path + "': " + e.what()};
    }
    const auto& data = file.Data();
    WriteFileAtomically(path, std::string(reinterpret_cast<const char*>(data.data()), data.size()));
}

HostPage& CProject::Page(const std::string& name)
{
    if (name.empty()) {
        if (pages.empty())
            throw HostError{"the project has no pages"};
        return pages.front();
    }
    for (auto& p : pages)
        if (p.name == name)
            return p;
    std::string known;
    for (auto& p : pages)
        known += (known.empty() ? "" : ", ") + p.name;
    throw HostError{"the project has no page '" + name + "' (pages: " + known + ")"};
}

HostObject& CProject::Object(const std::string& pageName, int index)
{
    HostPage& page = Page(pageName);
    if (index < 0 || static_cast<size_t>(index) >= page.objects.size())
        throw HostError{"page '" + page.name + "' has no object " + std::to_string(index) + " (it has " +
                        std::to_string(page.objects.size()) + ")"};
    return page.objects[static_cast<size_t>(index)];
}
