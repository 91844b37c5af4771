#pragma once

#include <optional>

#include "platform/backends.h"
#include "recording.h"
#include "recording_files.h"
#include "recording_hardware.h"
#include "recording_registry.h"

namespace vtx::inspect::capture {

// Puts a recorder around each port the module's readers reach the machine through (registry,
// files, shell, devices, firmware, services, system volume) for its life; the others stay as
// they are. The machine must be chosen before.
class RecordingBackends {
 public:
  explicit RecordingBackends(Recording& recording);
  RecordingBackends(const RecordingBackends&) = delete;
  RecordingBackends& operator=(const RecordingBackends&) = delete;

 private:
  static platform::Backends Wrapped(RecordingBackends& self);

  platform::Backends inner_;
  RecordingRegistry registry_;
  RecordingFiles files_;
  RecordingShell shell_;
  RecordingDevices devices_;
  RecordingFirmware firmware_;
  RecordingServices services_;
  RecordingSystemVolume system_volume_;
  platform::ScopedBackends scope_;
};

}  // namespace vtx::inspect::capture
