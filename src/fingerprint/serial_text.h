#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vtx::fingerprint {

// Without white space (0x09 to 0x0D and 0x20) on the right and then on the left.
void TrimWhiteSpace(std::string& text);

// The storage descriptor's serial text as Windows before 6.2 reports it: hexadecimal digit pairs
// (white space counting as the digit 0) when it is that and every decoded byte is zero or
// printable, otherwise the text itself when it is all printable, otherwise empty; with `swap`,
// the bytes of each pair exchanged (an odd last byte trades places with the terminator, so it
// is lost); cut at the first zero byte and trimmed.
void DecodeSerialText(std::string_view source, bool swap, std::string& out);

// The serial number of a 512-byte ATA IDENTIFY block: words 10 to 19 with the bytes of each word
// exchanged, up to the first zero byte, trimmed. `out` is assigned; a block shorter than the
// field gives an empty text.
void ExtractAtaSerial(std::span<const std::uint8_t> identify, std::string& out);

}  // namespace vtx::fingerprint
