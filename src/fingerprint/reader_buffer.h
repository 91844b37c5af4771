#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vtx::fingerprint {

// The zero-filled buffer of a device request or reply. Running out of memory is the reader's
// status 8, not an exception: a failing source only leaves its texts empty.
inline bool Allocate(std::vector<std::uint8_t>& buffer, std::size_t size) {
  try {
    buffer.assign(size, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace vtx::fingerprint
