#pragma once

// The layouts of the requests the module sends with the codes of device_control_codes.h and of
// the replies it parses, byte offsets into little-endian structures as the Windows headers lay
// them out. The fingerprint readers build and read them, the emulated machine answers them and
// the support tool's capture takes them apart: all three from here, so that no two disagree on
// where a field lies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vtx::platform {

// The ATA IDENTIFY block that the SMART and SCSI miniport requests return: 256 words.
inline constexpr std::uint32_t kIdentifyBlockSize = 512;
using IdentifyBlock = std::array<std::uint8_t, kIdentifyBlockSize>;

// STORAGE_PROPERTY_QUERY for StorageDeviceProperty and PropertyStandardQuery: twelve zero bytes.
inline constexpr std::uint32_t kPropertyQuerySize = 12;

// STORAGE_DEVICE_DESCRIPTOR: version at 0, size at 4, the serial number's offset at 24 (0 without
// a serial), the bus type at 28; the 40-byte header, then the texts it points at.
inline constexpr std::size_t kDescriptorVersion = 0;
inline constexpr std::size_t kDescriptorSize = 4;
inline constexpr std::size_t kDescriptorSerialOffset = 24;
inline constexpr std::size_t kDescriptorBusType = 28;
inline constexpr std::size_t kDescriptorHeaderSize = 40;
// The bus types a port driver reports at kDescriptorBusType.
inline constexpr std::uint32_t kBusTypeUnknown = 0;
inline constexpr std::uint32_t kBusTypeAta = 3;
inline constexpr std::uint32_t kBusTypeSata = 11;
inline constexpr std::uint32_t kBusTypeNvme = 17;

// STORAGE_DEVICE_NUMBER: device type (FILE_DEVICE_DISK for a disk), device number, partition number.
inline constexpr std::uint32_t kDeviceNumberSize = 12;
inline constexpr std::size_t kDeviceNumberType = 0;
inline constexpr std::size_t kDeviceNumberNumber = 4;
inline constexpr std::size_t kDeviceNumberPartition = 8;
inline constexpr std::uint32_t kFileDeviceDisk = 7;

// GETVERSIONINPARAMS: version at 0, revision at 1, the IDE device map at 3 (bit N: drive N
// present, bit 4 + N: drive N is ATAPI), capabilities at 4.
inline constexpr std::uint32_t kGetVersionSize = 24;
inline constexpr std::size_t kGetVersionVersion = 0;
inline constexpr std::size_t kGetVersionRevision = 1;
inline constexpr std::size_t kGetVersionDeviceMap = 3;
inline constexpr std::size_t kGetVersionCapabilities = 4;
inline constexpr std::uint32_t kGetVersionFirstAtapiBit = 4;

// SENDCMDINPARAMS: cBufferSize at 0, IDEREGS at 4 (features, sector count, sector number,
// cylinder low, cylinder high, drive/head, command, reserved), the drive number at 12; 33 bytes.
inline constexpr std::uint32_t kSendCmdInSize = 33;
// The structure without its one-byte data buffer: what SMART_RCV_DRIVE_DATA needs at least.
inline constexpr std::uint32_t kSendCmdInSizeWithoutBuffer = 32;
inline constexpr std::size_t kSendCmdInBufferSize = 0;
inline constexpr std::size_t kSendCmdInSectorCount = 5;
inline constexpr std::size_t kSendCmdInDriveHead = 9;
inline constexpr std::size_t kSendCmdInCommand = 10;
inline constexpr std::size_t kSendCmdInDriveNumber = 12;
// The drive/head register: the fixed bits, and the bit that selects the slave drive.
inline constexpr std::uint8_t kDriveHeadBase = 0xA0;
inline constexpr std::uint8_t kDriveHeadSlave = 0x10;

// SENDCMDOUTPARAMS: cBufferSize at 0, the driver status at 4, the data (an IDENTIFY block) from 16.
inline constexpr std::uint32_t kSendCmdOutHeaderSize = 16;
inline constexpr std::size_t kSendCmdOutBufferSize = 0;
inline constexpr std::uint32_t kSendCmdOutSize = kSendCmdOutHeaderSize + kIdentifyBlockSize;

// SRB_IO_CONTROL: header length at 0, signature at 4, timeout at 12, control code at 16, return
// code at 20, length at 24; a SENDCMDINPARAMS (request) or SENDCMDOUTPARAMS (reply) follows it.
inline constexpr std::uint32_t kSrbHeaderSize = 28;
inline constexpr std::size_t kSrbHeaderLength = 0;
inline constexpr std::size_t kSrbSignature = 4;
inline constexpr std::size_t kSrbTimeout = 12;
inline constexpr std::size_t kSrbControlCode = 16;
inline constexpr std::size_t kSrbLength = 24;
inline constexpr std::string_view kSrbSignatureText = "SCSIDISK";
inline constexpr std::uint32_t kSrbTimeoutSeconds = 5000;
// The SCSI miniport's IDENTIFY request and reply as a whole, and where in them the drive number
// and the IDENTIFY block lie.
inline constexpr std::uint32_t kMiniportInputSize = 60;
inline constexpr std::uint32_t kMiniportOutputSize = 556;
inline constexpr std::size_t kMiniportCommand = kSrbHeaderSize + kSendCmdInCommand;
inline constexpr std::size_t kMiniportDriveNumber = kSrbHeaderSize + kSendCmdInDriveNumber;
inline constexpr std::size_t kMiniportIdentify = kSrbHeaderSize + kSendCmdOutHeaderSize;

// GetSystemFirmwareTable('RSMB')'s answer (RawSMBIOSData): a calling-method flag at 0, the SMBIOS
// major version at 1, the minor at 2, the DMI revision at 3, the table length (32 bits) at 4, and
// the structure table from byte 8.
inline constexpr std::size_t kRsmbCallingMethod = 0;
inline constexpr std::size_t kRsmbMajor = 1;
inline constexpr std::size_t kRsmbMinor = 2;
inline constexpr std::size_t kRsmbRevision = 3;
inline constexpr std::size_t kRsmbLength = 4;
inline constexpr std::size_t kRsmbHeaderSize = 8;

// The identity driver's reply: its whole size at 0, the table's offset (counted from the entry
// point) at 4, the table's length at 8, then an SMBIOS 2.x entry point from 12. The first request
// asks for the 12-byte header alone.
inline constexpr std::uint32_t kDriverProbeSize = 12;
inline constexpr std::size_t kDriverTotalSize = 0;
inline constexpr std::size_t kDriverTableOffset = 4;
inline constexpr std::size_t kDriverTableLength = 8;
inline constexpr std::size_t kDriverEntryPoint = 12;

// Physical memory (Windows XP and older): the section's name and the BIOS area, searched on a
// 16-byte grid for an SMBIOS 2.x entry point.
inline constexpr std::u16string_view kPhysicalMemorySection = u"\\Device\\PhysicalMemory";
inline constexpr std::uint64_t kBiosWindow = 0xF0000;
inline constexpr std::uint32_t kBiosWindowSize = 0x10000;
inline constexpr std::uint32_t kEntryPointStep = 16;
// The section maps whole pages only.
inline constexpr std::uint64_t kPhysicalMemoryPageSize = 4096;

// The SMBIOS 2.x entry point: "_SM_", its length at 5 (0x1F, some firmware says 0x1E), major and
// minor version at 6 and 7, "_DMI_" at 16, the table length (16 bits) at 22, the table address
// (32 bits) at 24, the DMI revision at 30.
inline constexpr std::string_view kEntryPoint2Anchor = "_SM_";
inline constexpr std::string_view kEntryPoint2Intermediate = "_DMI_";
inline constexpr std::size_t kEntryPoint2Length = 5;
inline constexpr std::size_t kEntryPoint2Major = 6;
inline constexpr std::size_t kEntryPoint2Minor = 7;
inline constexpr std::size_t kEntryPoint2IntermediateAt = 16;
inline constexpr std::size_t kEntryPoint2TableLength = 22;
inline constexpr std::size_t kEntryPoint2TableAddress = 24;
inline constexpr std::size_t kEntryPoint2DmiRevision = 30;
inline constexpr std::size_t kEntryPoint2Size = 0x1F;
inline constexpr std::size_t kEntryPoint2ShortSize = 0x1E;

}  // namespace vtx::platform
