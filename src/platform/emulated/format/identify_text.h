#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/device_layouts.h"

namespace vtx::platform::emulated::format {

using platform::IdentifyBlock;
using platform::kIdentifyBlockSize;

struct IdentifyTextError {
  std::size_t line = 0;  // counted from 1; 0 for the text as a whole
  std::string reason;
};

// An ATA IDENTIFY block written as hexadecimal words, as `hdparm --Istdout` prints it and as
// kernel mailing-list posts quote it: 256 words of four hexadecimal digits, separated by blanks,
// tabs and line ends, any number to a line. Blank lines are passed over, and so is a line that
// ends with ':' (hdparm's "/dev/sda:" before the words). The block holds each word low byte
// first, as the disk sends it. Nothing for any other text; `error` then says where and why.
std::optional<IdentifyBlock> ParseIdentifyText(std::span<const std::uint8_t> text, IdentifyTextError& error);

// Whether a binary IDENTIFY block was written with the two bytes of every word exchanged, as
// converting the hexadecimal words byte by byte (`xxd -r -p`) leaves it: the signature of the
// checksum word (255), 0xA5, stands in its high byte instead of its low one.
bool IdentifyBlockLooksByteSwapped(std::span<const std::uint8_t, kIdentifyBlockSize> block);

}  // namespace vtx::platform::emulated::format
