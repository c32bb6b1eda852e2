/*
 * Keeps the process's tables of modules in memory and answers resource, library and entry point
 * lookups from them. Registered modules carry a resource table and are found by handle or file
 * name; carried modules hold a list of entry points and a reference count, and must be loaded
 * before their entry points can be had. A separate chain of extension libraries, joined on
 * construction and left on destruction, decides which module's resources are searched after the
 * application's own. A resource handle is a pointer into the registered table, so finding, loading
 * and locking copy no data.
 */
#include "Module.h"

#include "FileSystem.h"
#include "ProcessLifetime.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>

namespace {

struct ModuleRecord {
    HMODULE hModule;
    std::string path;
    // Borrowed from the caller, not copied: it must stay in place while the module is registered
    // and while any resource handle found in it is in use.
    const TdResourceEntry* pTable;
    size_t nCount;
};

// Modules leave the chain from their own unload code, which may run after this library's
// static objects are gone.
std::vector<ModuleRecord>& Modules()
{
    static auto& registry = td::NewForProcess<std::vector<ModuleRecord>>();
    return registry;
}

std::vector<CDynLinkLibrary*>& Chain()
{
    static auto& registry = td::NewForProcess<std::vector<CDynLinkLibrary*>>();
    return registry;
}

struct BuiltinModule {
    CString name;
    std::vector<TdExport> exports;
    bool (*pfnPresent)();
    // Zero means not loaded, even though the module is registered.
    int nRefs = 0;
};

std::vector<BuiltinModule*>& Builtins()
{
    static auto& registry = td::NewForProcess<std::vector<BuiltinModule*>>();
    return registry;
}

// The handle of a carried module is the address of its object. It is compared with the known
// addresses before use, so a null handle or one of a registered module gives null and is never
// dereferenced.
BuiltinModule* Builtin(HMODULE h)
{
    for (BuiltinModule* b : Builtins())
        if (reinterpret_cast<HMODULE>(b) == h)
            return b;
    return nullptr;
}

// "C:\x\UxTheme" and "uxtheme.DLL" both name "UxTheme.dll".
CString ModuleFileName(LPCWSTR name)
{
    CString s(name);
    const int slash = ReverseFindSeparator(s);
    if (slash >= 0)
        s = s.Mid(slash + 1);
    // The folder is cut off first so that a dot in it does not count as an extension:
    // "C:\v1.2\UxTheme" becomes "UxTheme", then "UxTheme.dll".
    if (s.ReverseFind(u'.') < 0)
        s += u".dll";
    return s;
}

CString FilePart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return CString::FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

HINSTANCE g_hResource = nullptr;

bool SameName(UINT id, const WCHAR* name, LPCWSTR wanted)
{
    // A number matches only an entry that has no text, and a text only an entry that has one, so
    // the number 5 and the text "5" are different resources.
    if (IS_INTRESOURCE(wanted))
        return !name && id == static_cast<UINT>(reinterpret_cast<UINT_PTR>(wanted));
    if (!name)
        return false;
    return CString(name).CompareNoCase(wanted) == 0;
}

// The running program's own file.
std::string ExecutablePath()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminator, so the length comes from its result; a failure gives an empty
    // path.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

const ModuleRecord* Record(HMODULE h)
{
    for (const auto& m : Modules())
        if (m.hModule == h)
            return &m;
    return nullptr;
}

} // namespace

HMODULE TdModuleFromAddress(const void* pAddress)
{
    Dl_info info{};
    if (!pAddress || !dladdr(pAddress, &info))
        return nullptr;
    // The load address is the same for every address inside one module, so it serves as the handle
    // and agrees with what TdRegisterModule records.
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE TdRegisterModule(const void* pAddressInModule, const TdResourceEntry* pTable, size_t nCount)
{
    Dl_info info{};
    if (!dladdr(pAddressInModule, &info))
        return nullptr;
    auto h = static_cast<HMODULE>(info.dli_fbase);
    std::string path = info.dli_fname ? info.dli_fname : "";
    // The main program reports its name as given on the command line; ask the system instead.
    if (path.empty() || path.find('/') == std::string::npos)
        path = ExecutablePath();
    return TdRegisterModuleHandle(h, path.c_str(), pTable, nCount);
}

HMODULE TdRegisterModuleHandle(HMODULE h, const char* pszPath, const TdResourceEntry* pTable, size_t nCount)
{
    // One record per handle: registering again replaces the table and keeps the path first given.
    for (auto& m : Modules())
        if (m.hModule == h) {
            m.pTable = pTable;
            m.nCount = nCount;
            return h;
        }
    Modules().push_back(ModuleRecord{h, pszPath ? pszPath : "", pTable, nCount});
    return h;
}

void TdUnregisterModule(HMODULE hModule)
{
    auto& v = Modules();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const ModuleRecord& m) { return m.hModule == hModule; }), v.end());
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    const ModuleRecord* m = Record(hModule);
    if (!m || !lpName || !lpType)
        return nullptr;
    // The first matching entry wins when a table holds duplicates.
    for (size_t i = 0; i < m->nCount; ++i) {
        const TdResourceEntry& e = m->pTable[i];
        if (SameName(e.nTypeId, e.pszType, lpType) && SameName(e.nNameId, e.pszName, lpName))
            return &e;
    }
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    return hResInfo ? hResInfo->pData : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    return hResInfo ? hResInfo->nSize : 0;
}

const void* LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    const ModuleRecord* m = Record(hModule);
    std::string path;
    if (m) {
        // Only a null handle falls back to the program's own file; another handle without a record
        // leaves the path empty and the result 0.
        path = m->path;
    } else if (!hModule) {
        path = ExecutablePath();
    }
    if (path.empty() || nSize == 0)
        return 0;
    CString w = CString::FromUtf8(path);
    // The terminator takes one place of the buffer: a path of 20 units with nSize 8 stores 7 units
    // and returns 8. With nSize 20 it stores 19 and returns 20, so a result equal to nSize means
    // the path was cut.
    lstrcpynW(lpFilename, w, static_cast<int>(nSize));
    // The result is cut when the buffer is too small, and the size is then returned.
    return static_cast<DWORD>(std::min<int>(w.GetLength(), static_cast<int>(nSize)));
}

HMODULE TdRegisterBuiltinModule(const WCHAR* pszFileName, const TdExport* pExports, size_t nCount,
                                bool (*pfnPresent)())
{
    // The export entries are copied but the name texts they point to are not, so those must
    // outlive the module. The object is kept for good because its address is the handle.
    auto* b = new BuiltinModule{ModuleFileName(pszFileName), {pExports, pExports + nCount}, pfnPresent};
    Builtins().push_back(b);
    return reinterpret_cast<HMODULE>(b);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName)
        return nullptr;
    CString name = ModuleFileName(lpLibFileName);
    for (BuiltinModule* b : Builtins())
        if (b->name.CompareNoCase(name) == 0) {
            // Presence is asked only when no reference is held; a module already loaded just gains
            // another. A refusal ends the search, without trying registered modules of the same
            // name.
            if (b->nRefs == 0 && b->pfnPresent && !b->pfnPresent())
                return nullptr;
            ++b->nRefs;
            return reinterpret_cast<HMODULE>(b);
        }
    for (const auto& m : Modules())
        if (FilePart(m.path).CompareNoCase(name) == 0)
            return m.hModule;
    return nullptr;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName)
{
    if (!lpModuleName || !*lpModuleName)
        return nullptr;
    CString name = ModuleFileName(lpModuleName);
    for (BuiltinModule* b : Builtins())
        if (b->name.CompareNoCase(name) == 0)
            return b->nRefs > 0 ? reinterpret_cast<HMODULE>(b) : nullptr;
    for (const auto& m : Modules())
        if (FilePart(m.path).CompareNoCase(name) == 0)
            return m.hModule;
    return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName)
{
    BuiltinModule* b = Builtin(hModule);
    if (!b || b->nRefs == 0 || !lpProcName)
        return nullptr;
    // Unlike module names, entry point names must match in case.
    for (const TdExport& e : b->exports)
        if (std::strcmp(e.pszName, lpProcName) == 0)
            return e.pfn;
    return nullptr;
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (BuiltinModule* b = Builtin(hLibModule)) {
        if (b->nRefs == 0)
            return FALSE;
        --b->nRefs;
        return TRUE;
    }
    // A registered module has no count, so freeing it succeeds and changes nothing.
    return Record(hLibModule) ? TRUE : FALSE;
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    // A repeated call keeps the handles set by the first.
    if (state.bInitialized)
        return TRUE;
    if (!hModule)
        return FALSE;
    state.hModule = hModule;
    // CDynLinkLibrary copies both handles when constructed, so the state must be initialised
    // before a library is made from it.
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll)
{
    auto& chain = Chain();
    // Deleting a library unlinks it, so walk over a copy.
    std::vector<CDynLinkLibrary*> copy = chain;
    // The chain's libraries are deleted here, so each one must have been made with new and not be
    // deleted again by its maker.
    for (CDynLinkLibrary* lib : copy)
        if (bAll || lib->m_hModule == state.hModule)
            delete lib;
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem)
{
    // Added at the end, so libraries are searched in the order they were constructed.
    Chain().push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    auto& chain = Chain();
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
}

std::vector<const CDynLinkLibrary*> AfxGetLibraryChain()
{
    return {Chain().begin(), Chain().end()};
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hResource = hInstResource;
}

HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType)
{
    if (g_hResource && FindResourceW(g_hResource, lpszName, lpszType))
        return g_hResource;
    for (const CDynLinkLibrary* lib : Chain())
        if (lib->m_hResource && FindResourceW(lib->m_hResource, lpszName, lpszType))
            return lib->m_hResource;
    // Returned even though the resource was not found, and it may be null, so the caller still has
    // to check its own FindResourceW result.
    return g_hResource;
}
