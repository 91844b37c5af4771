#include "platform/backends.h"

#include <atomic>

namespace vtx::platform {
namespace {

std::atomic<const Backends*> current_backends{nullptr};

}  // namespace

const Backends& Current() {
  const Backends* current = current_backends.load(std::memory_order_acquire);
  return current != nullptr ? *current : DefaultBackends();
}

ScopedBackends::ScopedBackends(const Backends& backends)
    : installed_(backends), previous_(current_backends.load(std::memory_order_acquire)) {
  // The current set is asked for only when a port is left out: a whole set (an emulated
  // machine's) goes in without choosing the default backends, which would read the machine that
  // GAMIFICATION_MACHINE names.
  const Backends* current = nullptr;
  const auto kept = [&current]() -> const Backends& {
    if (current == nullptr) current = &Current();
    return *current;
  };
  if (installed_.modules == nullptr) installed_.modules = kept().modules;
  if (installed_.sync == nullptr) installed_.sync = kept().sync;
  if (installed_.registry == nullptr) installed_.registry = kept().registry;
  if (installed_.shell == nullptr) installed_.shell = kept().shell;
  if (installed_.processes == nullptr) installed_.processes = kept().processes;
  if (installed_.system_info == nullptr) installed_.system_info = kept().system_info;
  if (installed_.files == nullptr) installed_.files = kept().files;
  if (installed_.locale == nullptr) installed_.locale = kept().locale;
  if (installed_.devices == nullptr) installed_.devices = kept().devices;
  if (installed_.system_volume == nullptr) installed_.system_volume = kept().system_volume;
  if (installed_.firmware == nullptr) installed_.firmware = kept().firmware;
  if (installed_.services == nullptr) installed_.services = kept().services;
  current_backends.store(&installed_, std::memory_order_release);
}

ScopedBackends::~ScopedBackends() { current_backends.store(previous_, std::memory_order_release); }

}  // namespace vtx::platform
