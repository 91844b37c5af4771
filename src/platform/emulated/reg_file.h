#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/emulated/registry_hive.h"

namespace vtx::platform::emulated {

// The first line of every file this parser accepts.
inline constexpr std::u16string_view kRegFileHeader = u"Windows Registry Editor Version 5.00";

struct RegFileError {
  std::size_t line = 0;  // counted from 1
  std::string reason;
};

// Adds the keys and values of a registry export to `hive`. The format is the registry editor's:
// the header line, then key lines "[ROOT\path]" each followed by its values, "name"=data or
// @=data for the default value, where data is "text" (REG_SZ; \\ and \" are the only escapes),
// dword:8 hex digits (REG_DWORD), hex:bytes (REG_BINARY) or hex(T):bytes (type T in hex: 2 for
// REG_EXPAND_SZ, 7 for REG_MULTI_SZ, b for REG_QWORD, ...), bytes being two-digit hex numbers
// separated by commas, continued on the next line after a trailing backslash. Blank lines and
// lines starting with ";" are ignored. Key and value names keep no case. The header line may
// come again (exports appended to one another): each one starts a new export, whose values need
// a key line of their own. Deletions ("[-key]",
// "name"=-) are refused. On error `hive` may hold part of the file.
std::optional<RegFileError> ParseRegFile(std::span<const std::uint8_t> bytes, RegistryHive& hive);

}  // namespace vtx::platform::emulated
