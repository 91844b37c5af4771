#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/format/folder_entry.h"
#include "platform/emulated/machine_file.h"
#include "platform/emulated/registry_hive.h"

namespace vtx::platform::emulated::format {

// The registry of a machine: registry.reg, or instead a folder registry/ of exports (*.reg),
// read in the byte order of their names (docs/machine.md, "registry.reg").
inline constexpr char16_t kRegistryFileName[] = u"registry.reg";
inline constexpr char16_t kRegistryFolderName[] = u"registry";
inline constexpr char16_t kRegistryExportExtension[] = u".reg";

// The first line of every export.
inline constexpr std::u16string_view kRegFileHeader = u"Windows Registry Editor Version 5.00";

// One value line: its name (empty for the key's default value "@"), its type and its bytes.
struct RegistryExportValue {
  std::u16string name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;

  friend bool operator==(const RegistryExportValue&, const RegistryExportValue&) = default;
};

// One key line, with the path as written between its brackets ("HKEY_LOCAL_MACHINE\SOFTWARE\X"),
// and the value lines below it.
struct RegistryExportKey {
  std::u16string path;
  std::vector<RegistryExportValue> values;

  friend bool operator==(const RegistryExportKey&, const RegistryExportKey&) = default;
};

// What the machine's exports hold: their key lines in the order read (a key may come more than
// once; of two lines for one value the later counts).
struct RegistryExport {
  std::vector<RegistryExportKey> keys;

  friend bool operator==(const RegistryExport&, const RegistryExport&) = default;
};

struct RegFileError {
  std::size_t line = 0;  // counted from 1
  std::string reason;
};

// Adds the key lines of one export file to `into`. The format is the registry editor's: the
// header line, then key lines "[ROOT\path]" each followed by its values, "name"=data or @=data
// for the default value, where data is "text" (REG_SZ; \\ and \" are the only escapes),
// dword:8 hex digits (REG_DWORD), hex:bytes (REG_BINARY) or hex(T):bytes (type T in hex: 2 for
// REG_EXPAND_SZ, 7 for REG_MULTI_SZ, b for REG_QWORD, ...), bytes being two-digit hex numbers
// separated by commas, continued on the next line after a trailing backslash. Blank lines and
// lines starting with ";" are ignored. The header line may come again (exports appended to one
// another): each one starts a new export, whose values need a key line of their own. Deletions
// ("[-key]", "name"=-) are refused, and so are unknown roots and keys deeper or names longer
// than Windows allows. On error `into` may hold part of the file.
std::optional<RegFileError> ParseRegFile(std::span<const std::uint8_t> bytes, RegistryExport& into);

// The same, adding the keys and values to `hive` (key and value names keep no case there).
std::optional<RegFileError> ParseRegFile(std::span<const std::uint8_t> bytes, RegistryHive& hive);

// Moves every key and value of `exports` into `hive`, in order (taken by value, so that the
// machine's exports are not held twice). A key path ParseRegFile would refuse throws
// std::invalid_argument.
void AddToHive(RegistryExport exports, RegistryHive& hive);

// The machine's exports: registry.reg, or the files of registry/ one after another (nothing
// when neither exists). A malformed export, a folder holding anything but .reg files, both
// forms at once, throw MachineError with the file and line.
RegistryExport ReadRegistry(MachineFileReader& files);

// registry.reg as the registry editor exports it: UTF-16 little-endian with its byte-order mark,
// lines ending in CR LF, a blank line before each key; text in quotes where the value is a
// REG_SZ of well-formed text without NUL or line ends, a REG_DWORD of 4 bytes as dword:,
// everything else as hex or hex(T) bytes, wrapped at 25 bytes a line as the editor wraps them.
// No entry for an export without keys. Names and paths holding a line end cannot be written.
FolderEntries WriteRegistry(const RegistryExport& exports);

}  // namespace vtx::platform::emulated::format
