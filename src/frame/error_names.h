#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtx {

// The symbolic name and the system's message of a Windows error or an NTSTATUS, for what
// support tools show: one table of the codes this project's code and its backends produce, and
// those the Windows calls it makes are known to answer.
struct ErrorName {
  std::string_view name;     // "ERROR_INVALID_DATA"
  std::string_view message;  // "The data is invalid."
};

// The entry of a Win32 error code; nothing for a code the table does not hold.
std::optional<ErrorName> FindErrorName(std::uint32_t code);
// The entry of an NTSTATUS; nothing for one the table does not hold.
std::optional<ErrorName> FindNtStatusName(std::int32_t status);

// "13 ERROR_INVALID_DATA: The data is invalid.", or "4711 (no name known)".
std::string DescribeError(std::uint32_t code);
// "0xC0000034 STATUS_OBJECT_NAME_NOT_FOUND: Object Name not found.", or "0xC0001234 (no name
// known)": an NTSTATUS is read in hexadecimal.
std::string DescribeNtStatus(std::int32_t status);

}  // namespace vtx
