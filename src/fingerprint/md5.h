#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fingerprint/hardware_fingerprint.h"

namespace vtx::fingerprint {

// MD5 as RFC 1321 defines it. Feed any number of pieces, then take the digest once.
class Md5 {
 public:
  Md5() noexcept;

  void Update(std::span<const std::uint8_t> bytes) noexcept;
  void Update(const void* bytes, std::size_t size) noexcept {
    Update(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), size));
  }
  // Pads the message and answers the digest; the object is spent after this.
  Md5Digest Finish() noexcept;

 private:
  void Blocks(const std::uint8_t* data, std::size_t count) noexcept;

  std::uint32_t state_[4];
  std::uint64_t length_ = 0;  // bytes fed
  std::uint8_t pending_[64];
  std::size_t pending_size_ = 0;
};

Md5Digest Md5Of(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace vtx::fingerprint
