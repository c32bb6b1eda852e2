// The module's entry points: start-up and shut-down, and the five exports.
#include "Gdi.h"
#include "Resources.h"
#include "SitewrightExtension.h"

#include <new>

// C linkage keeps the names unmangled for the host's lookup by name; default visibility exports
// them even if the build hides symbols.
#define TD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

AFX_EXTENSION_MODULE g_extensionModule;
constexpr UINT DLL_PROCESS_DETACH = 0;
constexpr UINT DLL_PROCESS_ATTACH = 1;

BOOL DllMain(HINSTANCE hInstance, UINT dwReason)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(g_extensionModule, hInstance))
            return FALSE;
        new CDynLinkLibrary(g_extensionModule); // owned by the chain
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_extensionModule);
    }
    return TRUE;
}

// The loader's attach and detach notifications.
__attribute__((constructor)) void OnLoad()
{
    // Registration comes first because it yields the handle that DllMain needs.
    HMODULE h = TdRegisterModule(reinterpret_cast<const void*>(&DllMain), g_resourceTable, g_resourceCount);
    DllMain(h, DLL_PROCESS_ATTACH);
}

__attribute__((destructor)) void OnUnload()
{
    // Undoes OnLoad in reverse: the extension module is ended while its handle is still
    // registered.
    DllMain(g_extensionModule.hModule, DLL_PROCESS_DETACH);
    TdUnregisterModule(g_extensionModule.hModule);
}

int CopyText(WCHAR* pszBuffer, unsigned int nSize, const WCHAR* pszText)
{
    lstrcpynW(pszBuffer, pszText, static_cast<int>(nSize));
    unsigned int nLength = static_cast<unsigned int>(lstrlenW(pszText));
    // A result equal to nSize means the text was cut. "Tierdrop" has 8 characters: a buffer of 9
    // takes it whole and gives 8, a buffer of 5 receives "Tier" and gives 5.
    return static_cast<int>(nLength < nSize ? nLength : nSize);
}

} // namespace

TD_EXPORT HBITMAP GetToolbarBitmap()
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEW(IDB_TOOLBAR), RT_BITMAP);
    return LoadBitmapW(h, MAKEINTRESOURCEW(IDB_TOOLBAR));
}

TD_EXPORT int GetToolbarText(WCHAR* pszBuffer, unsigned int nSize)
{
    return CopyText(pszBuffer, nSize, u"Tierdrop");
}

TD_EXPORT int GetDescription(WCHAR* pszBuffer, unsigned int nSize)
{
    return CopyText(pszBuffer, nSize, u"Space-saving drop-down menu with subtle effects.");
}

TD_EXPORT CExtensionObject* CreateExtensionObject()
{
    // Returns null when the object's memory cannot be had, rather than throwing across the C
    // interface.
    return new (std::nothrow) CSitewrightExtension;
}

TD_EXPORT void DeleteExtensionObject(CExtensionObject* pObject)
{
    // Deleted here so that the module that allocated the object also frees it; null does nothing.
    delete pObject;
}
