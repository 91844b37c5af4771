#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "frame/cache_line_allocator.h"

namespace vtx::zorbel_client::detail {

// A process-wide count that many threads add to at once. Each thread adds to a shard of its own
// cache line, so events made on separate threads do not contend for one line; a read sums the
// shards, and is exact once the adding threads have finished.
class ShardedCounter {
 public:
  void add(std::uint64_t amount) noexcept { add(amount, ShardOfThisThread()); }
  // With the shard already looked up, for callers that shard more than this counter by thread.
  void add(std::uint64_t amount, std::size_t shard) noexcept {
    shards_[shard % kShards].value.fetch_add(amount, std::memory_order_relaxed);
  }
  [[nodiscard]] std::uint64_t total() const noexcept {
    std::uint64_t sum = 0;
    for (const Shard& shard : shards_) sum += shard.value.load(std::memory_order_relaxed);
    return sum;
  }

  static constexpr std::size_t kShards = 64;

  // This thread's shard, one of kShards.
  static std::size_t ShardOfThisThread() noexcept {
    static std::atomic<std::size_t> next{0};
    // Trivial, so it costs nothing at thread exit, in a library that may be unloaded first.
    thread_local std::size_t shard = next.fetch_add(1, std::memory_order_relaxed) % kShards;
    return shard;
  }

 private:
  struct alignas(kCacheLineSize) Shard {
    std::atomic<std::uint64_t> value{0};
  };

  Shard shards_[kShards];
};

}  // namespace vtx::zorbel_client::detail
