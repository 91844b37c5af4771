#include "recording_backends.h"

namespace vtx::inspect::capture {

platform::Backends RecordingBackends::Wrapped(RecordingBackends& self) {
  platform::Backends backends;
  backends.registry = &self.registry_;
  backends.files = &self.files_;
  backends.shell = &self.shell_;
  backends.devices = &self.devices_;
  backends.firmware = &self.firmware_;
  backends.services = &self.services_;
  backends.system_volume = &self.system_volume_;
  return backends;
}

RecordingBackends::RecordingBackends(Recording& recording)
    : inner_(platform::Current()),
      registry_(*inner_.registry, recording),
      files_(*inner_.files, *inner_.shell, recording),
      shell_(*inner_.shell, *inner_.files, recording),
      devices_(*inner_.devices, recording),
      firmware_(*inner_.firmware, recording),
      services_(*inner_.services, recording),
      system_volume_(*inner_.system_volume, recording),
      scope_(Wrapped(*this)) {}

}  // namespace vtx::inspect::capture
