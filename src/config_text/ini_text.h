#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vtx {

// The text of an ini file's bytes. A UTF-16 byte-order mark (FF FE little-endian, FE FF
// big-endian) selects UTF-16 from the next unit on, dropping an odd last byte; anything else is
// UTF-8, after a UTF-8 byte-order mark when there is one, converted as to_wide converts it on
// Windows: each ill-formed sequence (a byte that leads no form, or the maximal subpart of a form
// cut short by the end of the text or by a byte that cannot continue it) is one U+FFFD, and the
// bytes after it are read as themselves, so a broken character before the last line feed keeps
// the line. No other code page is tried.
std::u16string DecodeIniText(std::span<const std::uint8_t> bytes);

// The encoding DecodeIniText reads the bytes in.
enum class IniEncoding { kUtf8, kUtf16LittleEndian, kUtf16BigEndian };
IniEncoding IniTextEncoding(std::span<const std::uint8_t> bytes);

// How many bytes follow the text's last line feed, in that encoding: the UTF-16 units after the
// last line-feed unit (an odd last byte not counted), or the UTF-8 bytes after the last byte 0A,
// which the decoding always keeps as a line feed (or after the byte-order mark, if no line feed).
std::uint64_t IniBytesAfterLastLineFeed(std::span<const std::uint8_t> bytes);

namespace detail {

// The UTF-8 conversion of DecodeIniText, handing the system's conversion at most `max_piece`
// bytes (at least 4) of well-formed text at a time without changing a unit of the answer: the
// conversion takes an int length, which a file of 2 GiB or more exceeds.
std::u16string DecodeUtf8InPieces(std::span<const std::uint8_t> bytes, std::size_t max_piece);

}  // namespace detail
}  // namespace vtx
