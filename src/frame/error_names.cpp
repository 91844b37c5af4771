#include "frame/error_names.h"

#include <cstdio>

namespace vtx {
namespace {

struct Entry {
  std::uint32_t code;
  ErrorName name;
};

// Every Win32 error the module, its backends and the tools report, and the ones the calls they
// make answer on the systems they run on; the messages are the system's own.
constexpr Entry kErrors[] = {
    {0, {"ERROR_SUCCESS", "The operation completed successfully."}},
    {1, {"ERROR_INVALID_FUNCTION", "Incorrect function."}},
    {2, {"ERROR_FILE_NOT_FOUND", "The system cannot find the file specified."}},
    {3, {"ERROR_PATH_NOT_FOUND", "The system cannot find the path specified."}},
    {5, {"ERROR_ACCESS_DENIED", "Access is denied."}},
    {6, {"ERROR_INVALID_HANDLE", "The handle is invalid."}},
    {8, {"ERROR_NOT_ENOUGH_MEMORY", "Not enough memory resources are available to process this command."}},
    {9, {"ERROR_INVALID_BLOCK", "The storage control block address is invalid."}},
    {13, {"ERROR_INVALID_DATA", "The data is invalid."}},
    {21, {"ERROR_NOT_READY", "The device is not ready."}},
    {24, {"ERROR_BAD_LENGTH", "The program issued a command but the command length is incorrect."}},
    {31, {"ERROR_GEN_FAILURE", "A device attached to the system is not functioning."}},
    {32,
     {"ERROR_SHARING_VIOLATION", "The process cannot access the file because it is being used by another process."}},
    {33,
     {"ERROR_LOCK_VIOLATION",
      "The process cannot access the file because another process has locked a portion of the file."}},
    {50, {"ERROR_NOT_SUPPORTED", "The request is not supported."}},
    {87, {"ERROR_INVALID_PARAMETER", "The parameter is incorrect."}},
    {109, {"ERROR_BROKEN_PIPE", "The pipe has been ended."}},
    {122, {"ERROR_INSUFFICIENT_BUFFER", "The data area passed to a system call is too small."}},
    {123, {"ERROR_INVALID_NAME", "The filename, directory name, or volume label syntax is incorrect."}},
    {126, {"ERROR_MOD_NOT_FOUND", "The specified module could not be found."}},
    {127, {"ERROR_PROC_NOT_FOUND", "The specified procedure could not be found."}},
    {161, {"ERROR_BAD_PATHNAME", "The specified path is invalid."}},
    {193, {"ERROR_BAD_EXE_FORMAT", "The file is not a valid Win32 application."}},
    {206, {"ERROR_FILENAME_EXCED_RANGE", "The filename or extension is too long."}},
    {223, {"ERROR_FILE_TOO_LARGE", "The file size exceeds the limit allowed and cannot be saved."}},
    {232, {"ERROR_NO_DATA", "The pipe is being closed."}},
    {233, {"ERROR_PIPE_NOT_CONNECTED", "No process is on the other end of the pipe."}},
    {234, {"ERROR_MORE_DATA", "More data is available."}},
    {299, {"ERROR_PARTIAL_COPY", "Only part of a ReadProcessMemory or WriteProcessMemory request was completed."}},
    {998, {"ERROR_NOACCESS", "Invalid access to memory location."}},
    {1004, {"ERROR_INVALID_FLAGS", "Invalid flags."}},
    {1053,
     {"ERROR_SERVICE_REQUEST_TIMEOUT",
      "The service did not respond to the start or control request in a timely fashion."}},
    {1056, {"ERROR_SERVICE_ALREADY_RUNNING", "An instance of the service is already running."}},
    {1058,
     {"ERROR_SERVICE_DISABLED",
      "The service cannot be started, either because it is disabled or because it has no enabled devices "
      "associated with it."}},
    {1060, {"ERROR_SERVICE_DOES_NOT_EXIST", "The specified service does not exist as an installed service."}},
    {1062, {"ERROR_SERVICE_NOT_ACTIVE", "The service has not been started."}},
    {1113,
     {"ERROR_NO_UNICODE_TRANSLATION",
      "No mapping for the Unicode character exists in the target multi-byte code page."}},
    {1167, {"ERROR_DEVICE_NOT_CONNECTED", "The device is not connected."}},
    {1168, {"ERROR_NOT_FOUND", "Element not found."}},
    {1816, {"ERROR_NOT_ENOUGH_QUOTA", "Not enough quota is available to process this command."}},
};

// The NTSTATUS values the physical-memory path can meet when it opens and maps the section.
constexpr Entry kNtStatuses[] = {
    {0x00000000u, {"STATUS_SUCCESS", "The operation completed successfully."}},
    {0xC0000005u, {"STATUS_ACCESS_VIOLATION", "The instruction referenced memory it could not access."}},
    {0xC000000Du, {"STATUS_INVALID_PARAMETER", "An invalid parameter was passed to a service or function."}},
    {0xC0000022u,
     {"STATUS_ACCESS_DENIED",
      "A process has requested access to an object, but has not been granted those access rights."}},
    {0xC0000033u, {"STATUS_OBJECT_NAME_INVALID", "Object Name invalid."}},
    {0xC0000034u, {"STATUS_OBJECT_NAME_NOT_FOUND", "Object Name not found."}},
    {0xC000003Au, {"STATUS_OBJECT_PATH_NOT_FOUND", "Object Path Component not found."}},
    {0xC00000BBu, {"STATUS_NOT_SUPPORTED", "The request is not supported."}},
};

template <std::size_t N>
std::optional<ErrorName> Find(const Entry (&table)[N], std::uint32_t code) {
  for (const Entry& entry : table)
    if (entry.code == code) return entry.name;
  return std::nullopt;
}

std::string Described(std::string number, const std::optional<ErrorName>& name) {
  if (!name) return number + " (no name known)";
  return number + " " + std::string(name->name) + ": " + std::string(name->message);
}

}  // namespace

std::optional<ErrorName> FindErrorName(std::uint32_t code) { return Find(kErrors, code); }

std::optional<ErrorName> FindNtStatusName(std::int32_t status) {
  return Find(kNtStatuses, static_cast<std::uint32_t>(status));
}

std::string DescribeError(std::uint32_t code) { return Described(std::to_string(code), FindErrorName(code)); }

std::string DescribeNtStatus(std::int32_t status) {
  char number[11] = {};
  std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(status)));
  return Described(number, FindNtStatusName(status));
}

}  // namespace vtx
