/*
 * Loads an extension module with dlopen, resolves the five functions the host calls in it into
 * typed pointers, and unloads it on destruction; a file that cannot be loaded or an export that is
 * not found raises a HostError naming the path.
 */
#include "HostApp.h"

#include <dlfcn.h>

namespace {
template <class T>
T Lookup(void* handle, const char* name, const std::string& path)
{
    void* p = dlsym(handle, name);
    if (!p)
        throw HostError{"the module '" + path + "' does not export " + name};
    return reinterpret_cast<T>(p);
}
} // namespace

CLoadedModule::CLoadedModule(const std::string& path) : m_path(path)
{
    // RTLD_NOW makes an unresolved function fail here instead of at some later call; RTLD_LOCAL
    // keeps the module's symbols out of the lookup for libraries loaded afterwards.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* err = dlerror();
        throw HostError{"cannot load the module '" + path + "': " + (err ? err : "unknown error")};
    }
    GetToolbarBitmap = Lookup<PFN_GetToolbarBitmap>(m_handle, "GetToolbarBitmap", path);
    GetToolbarText = Lookup<PFN_GetToolbarText>(m_handle, "GetToolbarText", path);
    GetDescription = Lookup<PFN_GetDescription>(m_handle, "GetDescription", path);
    CreateExtensionObject = Lookup<PFN_CreateExtensionObject>(m_handle, "CreateExtensionObject", path);
    DeleteExtensionObject = Lookup<PFN_DeleteExtensionObject>(m_handle, "DeleteExtensionObject", path);
}

CLoadedModule::~CLoadedModule()
{
    if (m_handle)
        dlclose(m_handle);
}
