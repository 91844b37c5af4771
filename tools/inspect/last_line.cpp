/*
 * Follows a file piece by piece and holds only what comes after the latest line feed. The first
 * Take settles the encoding, later ones split their bytes into units of it, and TakeUnit either
 * starts a new line or adds to the current one. Text then decodes the kept bytes, so it can be
 * asked for at any point between calls.
 */
#include "last_line.h"

#include "config_text/ini_text.h"

namespace vtx::inspect {
namespace {

constexpr std::uint8_t kUtf8ByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kLittleEndianMark[] = {0xFF, 0xFE};
constexpr std::uint8_t kBigEndianMark[] = {0xFE, 0xFF};
constexpr std::uint16_t kLineFeed = 0x0A;

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  if (bytes.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (bytes[i] != prefix[i]) return false;
  return true;
}

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

void LastLine::Take(std::span<const std::uint8_t> bytes) {
  if (encoding_ == Encoding::kUnknown) {
    if (StartsWith(bytes, kLittleEndianMark)) {
      encoding_ = Encoding::kUtf16LittleEndian;
      bytes = bytes.subspan(2);
    } else if (StartsWith(bytes, kBigEndianMark)) {
      encoding_ = Encoding::kUtf16BigEndian;
      bytes = bytes.subspan(2);
    } else {
      encoding_ = Encoding::kUtf8;
      if (StartsWith(bytes, kUtf8ByteOrderMark)) bytes = bytes.subspan(3);
    }
  }
  if (encoding_ == Encoding::kUtf8) {
    for (const std::uint8_t& byte : bytes) TakeUnit(byte, 1, &byte);
    return;
  }
  for (const std::uint8_t byte : bytes) {
    // The half unit outlives the call, so a unit split between two pieces is still joined. A last
    // byte without a partner is never counted.
    if (!half_) {
      first_byte_ = byte;
      half_ = true;
      continue;
    }
    half_ = false;
    const std::uint8_t raw[] = {first_byte_, byte};
    // Whole units are compared, not bytes: in little-endian order 0A 00 is a line feed, while 0A
    // 01 is the character U+010A.
    const auto unit = static_cast<std::uint16_t>(encoding_ == Encoding::kUtf16BigEndian ? (first_byte_ << 8) | byte
                                                                                         : (byte << 8) | first_byte_);
    TakeUnit(unit, 2, raw);
  }
}

void LastLine::TakeUnit(std::uint16_t unit, std::size_t bytes, const std::uint8_t* raw) {
  if (unit == kLineFeed) {
    kept_.clear();
    length_ = 0;
    return;
  }
  // The length goes on counting after the kept bytes are full; Text sees from the difference that
  // the line was cut.
  length_ += bytes;
  if (kept_.size() + bytes <= kept_bytes_) kept_.insert(kept_.end(), raw, raw + bytes);
}

std::u16string LastLine::Text() const {
  // Decoded behind the mark of the file's encoding, so that the line's own first bytes are never
  // taken for one.
  std::vector<std::uint8_t> marked;
  std::size_t end = kept_.size();
  if (encoding_ == Encoding::kUtf16LittleEndian || encoding_ == Encoding::kUtf16BigEndian) {
    const auto& mark = encoding_ == Encoding::kUtf16BigEndian ? kBigEndianMark : kLittleEndianMark;
    marked.assign(std::begin(mark), std::end(mark));
  } else {
    marked.assign(std::begin(kUtf8ByteOrderMark), std::end(kUtf8ByteOrderMark));
    if (length_ > kept_.size()) {
      // A cut line ends before the character the cut went through.
      while (end > 0 && IsContinuation(kept_[end - 1])) --end;
      if (end > 0 && kept_[end - 1] >= 0xC0) --end;
    }
  }
  marked.insert(marked.end(), kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(end));
  return DecodeIniText(marked);
}

}  // namespace vtx::inspect
