#pragma once

#include <cstdint>

namespace vtx::platform::emulated {

// The kinds of device an emulated machine has; kFixedOnly answers from devices/ alone.
enum class DeviceKind { kDisk, kScsiPort, kVolume, kIdentityDriver, kFixedOnly };

// Whether the machine's own files give back a device's answer to `code` as the system gave it: a
// successful one of a disk request that takes its files back (disk_requests.h), of the system
// volume's disk number of system.txt; and every answer of the identity driver, whose service.txt
// and reply.bin hold its failures too. A capture keeps no copy of these under devices/. The
// readers send each of the disk and volume requests to one kind of device only, so that these are
// taken from whichever device answered them.
bool AnswersFromMachineFiles(DeviceKind kind, std::uint32_t code, bool succeeded);

// Whether a device of `kind` answers `code` with "invalid function" (1) when devices/ holds no
// reply for it: a device that answers from devices/ alone everything, a disk (or its SCSI port)
// without IDENTIFY block the disk requests that need one, the system volume and the identity
// driver all but their own request. A capture keeps no such answer under devices/.
bool AnswersInvalidFunction(DeviceKind kind, bool has_identify, std::uint32_t code);

}  // namespace vtx::platform::emulated
