#pragma once

#include <memory>

#include <gamification/module.h>

// The module's two entry points, and how a host finds them at run time.

#if defined(_WIN32)
#if defined(GAMIFICATION_BUILDING_DLL)
#define VTX_GAMIFICATION_EXPORT __declspec(dllexport)
#else
#define VTX_GAMIFICATION_EXPORT
#endif
#else
#define VTX_GAMIFICATION_EXPORT __attribute__((visibility("default")))
#endif

namespace vtx::gamification::detail {

// The process-wide module object, shared with the caller (its use count rises by one).
VTX_GAMIFICATION_EXPORT std::shared_ptr<IModule> CreateModule();

// Exported names, as GetProcAddress and dlsym take them.
inline constexpr char kCreateModuleSymbol[] = "_ZN3vtx12gamification6detail12CreateModuleEv";
inline constexpr char kCreateModuleRawSymbol[] = "CreateGamificationModuleRaw";

using CreateModuleFunction = std::shared_ptr<IModule> (*)();
using CreateModuleRawFunction = IModule* (*)();

}  // namespace vtx::gamification::detail

// The same object as a plain pointer; the reference count is not touched, and the pointer stays
// valid until the library detaches.
extern "C" VTX_GAMIFICATION_EXPORT vtx::gamification::IModule* CreateGamificationModuleRaw();
