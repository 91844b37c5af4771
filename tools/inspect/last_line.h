#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtx::inspect {

// The last line of an ini file's text, found while the file is read in pieces: only the bytes
// after the last line feed are held, and of those at most `kept_bytes`, so that a file of any
// size costs no more memory than that. The encoding is the ini reader's (a UTF-16 byte-order
// mark at the start selects UTF-16 in its byte order, an odd last byte dropped; anything else is
// UTF-8, after its byte-order mark when there is one).
class LastLine {
 public:
  explicit LastLine(std::size_t kept_bytes) : kept_bytes_(kept_bytes) {}

  // The next bytes of the file, in order. The first call must hold the file's first three bytes,
  // or all of it when it is shorter.
  void Take(std::span<const std::uint8_t> bytes);

  // Whether the text ends in anything but a line feed: the reader drops such a line.
  [[nodiscard]] bool unterminated() const { return length_ > 0; }
  // The line's length in bytes of the file, without the line feed before it.
  [[nodiscard]] std::uint64_t length() const { return length_; }
  // Its text, or the first `kept_bytes` of it (cut before a character the cut would break).
  [[nodiscard]] std::u16string Text() const;

 private:
  enum class Encoding { kUnknown, kUtf8, kUtf16LittleEndian, kUtf16BigEndian };
  void TakeUnit(std::uint16_t unit, std::size_t bytes, const std::uint8_t* raw);

  std::size_t kept_bytes_;
  Encoding encoding_ = Encoding::kUnknown;
  std::vector<std::uint8_t> kept_;
  std::uint64_t length_ = 0;
  // A UTF-16 unit's first byte, while its second is still to come.
  bool half_ = false;
  std::uint8_t first_byte_ = 0;
};

}  // namespace vtx::inspect
