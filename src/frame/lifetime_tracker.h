#pragma once

#include <cstdint>

namespace vtx::lifetime::impl {

// Something the library destroys when it detaches from the process. Higher priorities go first.
class lifetime_tracker {
 public:
  explicit constexpr lifetime_tracker(std::uint32_t priority_value) : priority(priority_value) {}
  lifetime_tracker(const lifetime_tracker&) = delete;
  lifetime_tracker& operator=(const lifetime_tracker&) = delete;
  virtual ~lifetime_tracker() = default;

  std::uint32_t priority;
  lifetime_tracker* next = nullptr;
};

}  // namespace vtx::lifetime::impl
