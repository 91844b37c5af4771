// The module's version, in its file, for whoever reads the file (the host's info, packaging
// checks) rather than calls into it: an ELF note, so that the module still exports nothing but
// its two factories. Windows builds carry a version resource instead (cmake/version.rc.in).

#include <cstddef>
#include <cstdint>

#include "gamification_version.h"
#include "platform/portable/elf_version_note.h"

namespace vtx::gamification::detail {
namespace {

constexpr std::size_t Padded4(std::size_t size) { return (size + 3) & ~std::size_t{3}; }

constexpr std::size_t kOwnerBytes = sizeof platform::portable::kVersionNoteOwner;  // with its NUL
constexpr std::size_t kTextBytes = sizeof GAMIFICATION_VERSION_TEXT - 1;           // without it

// One note in the ELF note layout: name and text sizes, type, then both padded to 4 bytes.
struct VersionNote {
  std::uint32_t owner_size;
  std::uint32_t text_size;
  std::uint32_t type;
  char owner[Padded4(kOwnerBytes)];
  char text[Padded4(kTextBytes)];
};

constexpr VersionNote MakeVersionNote() {
  VersionNote note{kOwnerBytes, kTextBytes, platform::portable::kVersionNoteType, {}, {}};
  for (std::size_t i = 0; i < kOwnerBytes; ++i) note.owner[i] = platform::portable::kVersionNoteOwner[i];
  for (std::size_t i = 0; i < kTextBytes; ++i) note.text[i] = GAMIFICATION_VERSION_TEXT[i];
  return note;
}

// The section's name is the reader's kVersionNoteSection; an attribute takes only a literal.
[[gnu::section(".note.gamification.version"), gnu::used, gnu::aligned(4)]] constinit const VersionNote kVersionNote =
    MakeVersionNote();

static_assert(sizeof(VersionNote) == 12 + Padded4(kOwnerBytes) + Padded4(kTextBytes), "the note must not be padded");

}  // namespace
}  // namespace vtx::gamification::detail
