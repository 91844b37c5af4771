#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vtx::platform::portable {

// Where an ELF library of this project carries its version, for a reader of the file: a note
// section of this name holding one note of this owner and type, whose description is the
// version text (printable ASCII, NUL bytes after it ignored). A note, not an export: the module
// exports its two factories and nothing else.
inline constexpr char kVersionNoteSection[] = ".note.gamification.version";
inline constexpr char kVersionNoteOwner[] = "gamification";
inline constexpr std::uint32_t kVersionNoteType = 1;
// Longer text than this is taken for damage, not a version.
inline constexpr std::size_t kMostVersionTextBytes = 256;

struct ElfVersionNote {
  std::optional<std::string> version;  // the note's text, when the file has a well-formed one
  bool elf = false;                    // the bytes are an ELF file (whatever else is wrong)
  std::string problem;                 // without a version: why ("no version note", ...)
};

// Reads the version note out of the bytes of an ELF file, 32- or 64-bit, either byte order. The
// bytes are outside input: every offset and size is checked against them, and a file that is
// cut short or lies about its tables gives a problem, never a read outside `file`.
ElfVersionNote ReadElfVersionNote(std::span<const std::uint8_t> file);

}  // namespace vtx::platform::portable
