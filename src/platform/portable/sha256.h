#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vtx::platform::portable {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 as FIPS 180-4 defines it, for the digests a capture records of its files (so that a
// capture cut short or changed afterwards is told from the one written). Feed any number of
// pieces, then take the digest once.
class Sha256 {
 public:
  Sha256() noexcept;

  void Update(std::span<const std::uint8_t> bytes) noexcept;
  // Pads the message and answers the digest; the object is spent after this.
  Sha256Digest Finish() noexcept;

 private:
  void Block(const std::uint8_t* block) noexcept;

  std::uint32_t state_[8];
  std::uint64_t length_ = 0;  // bytes fed
  std::uint8_t pending_[64] = {};
  std::size_t pending_size_ = 0;
};

Sha256Digest Sha256Of(std::span<const std::uint8_t> bytes) noexcept;

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Text(const Sha256Digest& digest);

}  // namespace vtx::platform::portable
