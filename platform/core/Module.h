#pragma once
// Modules, their resources and the class library's chain of extension modules.
#include "CObject.h"
#include "CString.h"

#include <vector>

// One resource of a module. Type and name are either a number or a text (compared without
// regard to case), as on the original platform.
// Resource types given by number.
constexpr UINT RESOURCE_TYPE_BITMAP = 2;
#define RT_BITMAP MAKEINTRESOURCEW(RESOURCE_TYPE_BITMAP)

struct TdResourceEntry {
    UINT nTypeId;          // 0 when the type is named
    const WCHAR* pszType;  // null when the type is a number
    UINT nNameId;          // 0 when the name is a text
    const WCHAR* pszName;  // null when the name is a number
    const BYTE* pData;
    DWORD nSize;
};

// Stands in for the resource section of a module image: a module calls this from its static
// initialisation with any address inside itself. Returns the module's handle.
TDAPI HMODULE TdRegisterModule(const void* pAddressInModule, const TdResourceEntry* pTable, size_t nCount);
// The same for a module whose handle and file the caller already knows.
TDAPI HMODULE TdRegisterModuleHandle(HMODULE hModule, const char* pszPath, const TdResourceEntry* pTable,
                                     size_t nCount);
TDAPI void TdUnregisterModule(HMODULE hModule);
// The handle of the module that contains the address (registered or not).
TDAPI HMODULE TdModuleFromAddress(const void* pAddress);

TDAPI HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
TDAPI HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
TDAPI DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
TDAPI const void* LockResource(HGLOBAL hResData);
TDAPI DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

// ---- loading modules by name ----
//
// Libraries are not opened from files: LoadLibraryW finds a module in the platform's own table,
// either one the platform carries (registered with TdRegisterBuiltinModule) or one registered
// above, by its file name. Names compare without regard to case; a name without an extension
// means ".dll", and a path is reduced to its file name.

using FARPROC = void (*)();

struct TdExport {
    const char* pszName;
    FARPROC pfn;
};

// A module the platform carries. pfnPresent, when given, is asked at each load whether the
// module exists in this process (so that an environment setting can take it away).
TDAPI HMODULE TdRegisterBuiltinModule(const WCHAR* pszFileName, const TdExport* pExports, size_t nCount,
                                      bool (*pfnPresent)() = nullptr);

// Counts a reference to a carried module; a registered module is simply found.
TDAPI HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// The module when it is loaded, without counting a reference; null for a carried module that
// nobody loaded (or whose last reference was freed), and for a null name.
TDAPI HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The entry point of a loaded carried module; null when unknown or not loaded.
TDAPI FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
// Drops a reference; FALSE for a handle that is not loaded.
TDAPI BOOL FreeLibrary(HMODULE hLibModule);

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

TDAPI BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
TDAPI void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// Links a module into the chain searched for resources; unlinks itself when destroyed.
class TDAPI CDynLinkLibrary : public CObject {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    ~CDynLinkLibrary() override;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
};

// The application's own resource module, searched first.
TDAPI void AfxSetResourceHandle(HINSTANCE hInstResource);
// The first module of the chain that holds the resource; the application's when none does.
TDAPI HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType);
// The libraries currently in the chain, in search order.
TDAPI std::vector<const CDynLinkLibrary*> AfxGetLibraryChain();
