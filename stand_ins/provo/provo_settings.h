#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vtx::provo_stand_in {

// What the stand-in installer is told to be, by "provo.ini" beside it:
//
//   [Provo]
//   Variant=write    write (the default): setup.ini from provo-state.ini, exit code 0
//                    fail: exit at once with ExitCode, writing nothing
//                    exit: exit with 0 without writing
//   ExitCode=1       the exit code of the fail variant (0 to 255 on Linux)
enum class Variant { kWrite, kFail, kExit };

// Exit codes of Linux programs are 8 bits: the default fits both systems.
inline constexpr std::uint32_t kDefaultFailureCode = 1;

struct Settings {
  Variant variant = Variant::kWrite;
  std::uint32_t failure_code = kDefaultFailureCode;
};

// The settings of the bytes of a provo.ini (ASCII text). Section and key names ignore ASCII case, lines starting with
// ";" or "#" are comments, keys outside [Provo] are ignored. Nothing (with `error`) for an
// unknown variant or an exit code that is not a decimal number.
std::optional<Settings> ParseSettings(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace vtx::provo_stand_in
