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
    : installed_(Current()), previous_(current_backends.load(std::memory_order_acquire)) {
  if (backends.modules != nullptr) installed_.modules = backends.modules;
  if (backends.sync != nullptr) installed_.sync = backends.sync;
  if (backends.registry != nullptr) installed_.registry = backends.registry;
  if (backends.shell != nullptr) installed_.shell = backends.shell;
  if (backends.processes != nullptr) installed_.processes = backends.processes;
  if (backends.system_info != nullptr) installed_.system_info = backends.system_info;
  if (backends.files != nullptr) installed_.files = backends.files;
  if (backends.locale != nullptr) installed_.locale = backends.locale;
  if (backends.devices != nullptr) installed_.devices = backends.devices;
  if (backends.system_volume != nullptr) installed_.system_volume = backends.system_volume;
  if (backends.firmware != nullptr) installed_.firmware = backends.firmware;
  if (backends.services != nullptr) installed_.services = backends.services;
  current_backends.store(&installed_, std::memory_order_release);
}

ScopedBackends::~ScopedBackends() { current_backends.store(previous_, std::memory_order_release); }

}  // namespace vtx::platform
