#include "platform/backends.h"

#if GAMIFICATION_EMULATION
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/emulated/emulated_machine.h"
#include "platform/emulated/offered_machine.h"

#if defined(_MSC_VER)
// The machine's holder below is built before this binary's other statics, so it is destroyed after them.
#pragma init_seg(lib)
#define GAMIFICATION_BUILT_FIRST
#else
#define GAMIFICATION_BUILT_FIRST __attribute__((init_priority(101)))
#endif
#endif

namespace vtx::platform {

#if GAMIFICATION_EMULATION
namespace {

// The machine folder the environment names; empty when it names none.
std::filesystem::path MachineFolderSetting() {
#ifdef _WIN32
  // The wide form, so that a folder outside the ANSI code page is found too.
  wchar_t name[sizeof(emulated::kMachineSetting)];
  for (std::size_t i = 0; i < sizeof(emulated::kMachineSetting); ++i)
    name[i] = static_cast<wchar_t>(emulated::kMachineSetting[i]);
  const wchar_t* setting = ::_wgetenv(name);
#else
  const char* setting = std::getenv(emulated::kMachineSetting);
#endif
  return setting != nullptr ? std::filesystem::path(setting) : std::filesystem::path();
}

// The machine serves the whole process, as the real system does, until this binary is unloaded.
// It must outlive all exit processing of this binary that may still reach the ports (the
// lifetime trackers' callbacks, the statics made on first use): those are registered after the
// holder, which is made when the binary is loaded, so they run before it is destroyed. A module
// loaded and unloaded many times then leaves no machine behind each time.
class MachineHold {
 public:
  // The machine of `folder`: the one offered when it is that folder's, else read now.
  const emulated::EmulatedMachine& Take(const std::filesystem::path& folder) {
    if (offered_ && offered_->folder() == folder) {
      machine_ = std::move(offered_);
    } else {
      offered_.reset();
      machine_ = std::make_unique<const emulated::EmulatedMachine>(folder);
    }
    return *machine_;
  }

  void Offer(std::unique_ptr<const emulated::EmulatedMachine> machine) { offered_ = std::move(machine); }

 private:
  std::unique_ptr<const emulated::EmulatedMachine> offered_;
  std::unique_ptr<const emulated::EmulatedMachine> machine_;
};

GAMIFICATION_BUILT_FIRST MachineHold machine_hold;

const Backends& SelectDefaultBackends() {
  const std::filesystem::path folder = MachineFolderSetting();
  if (folder.empty()) return RealBackends();
  // Called once, under the guard of DefaultBackends' static.
  return machine_hold.Take(folder).backends();
}

}  // namespace

namespace emulated {

void OfferDefaultMachine(std::unique_ptr<const EmulatedMachine> machine) { machine_hold.Offer(std::move(machine)); }

}  // namespace emulated

const Backends& DefaultBackends() {
  static const Backends& selected = SelectDefaultBackends();
  return selected;
}

#else

const Backends& DefaultBackends() { return RealBackends(); }

#endif

}  // namespace vtx::platform
