#pragma once

#include <cstddef>
#include <new>

namespace vtx {

// What the processors this runs on move between caches at once.
inline constexpr std::size_t kCacheLineSize = 64;

// An allocator whose every block starts a cache line and fills its last one: for data that many
// threads read at once, so that no block written by one thread ever shares a line with it.
template <class T>
class CacheLineAllocator {
 public:
  using value_type = T;

  CacheLineAllocator() noexcept = default;
  template <class U>
  CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}  // NOLINT: rebinding converts implicitly

  T* allocate(std::size_t count) {
    if (count > kMaxBytes / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(::operator new (Rounded(count * sizeof(T)), std::align_val_t{kCacheLineSize}));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    ::operator delete (block, Rounded(count * sizeof(T)), std::align_val_t{kCacheLineSize});
  }

  template <class U>
  bool operator==(const CacheLineAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr std::size_t kMaxBytes = static_cast<std::size_t>(-1) - kCacheLineSize;
  static constexpr std::size_t Rounded(std::size_t bytes) {
    return (bytes + kCacheLineSize - 1) / kCacheLineSize * kCacheLineSize;
  }
};

}  // namespace vtx
