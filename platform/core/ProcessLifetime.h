#pragma once
// Registries that must outlive every static object of the process.
//
// Windows, modules, icons and settings keys are looked up from code that can run during exit:
// a module's own unload code, a window destroyed by a Qt object's destructor, a key closed by a
// static holder. A function-local static would be destroyed in reverse order of first use and
// might already be gone then, so these registries are made once and never freed; the operating
// system takes their memory back with the process.
#include <utility>

namespace td {

// Use as `static auto& r = td::NewForProcess<T>();`: each such static is its own registry.
template <class T, class... Args>
T& NewForProcess(Args&&... args)
{
    return *new T(std::forward<Args>(args)...);
}

} // namespace td
