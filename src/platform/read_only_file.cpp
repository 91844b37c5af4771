#include "platform/read_only_file.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace vtx::platform {
namespace {

// What one read asks for: large enough that a machine file takes a few reads, small enough that
// a limit is never overshot by much.
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

const char ReadOnlyFile::kThroughLink[] =
    "it is reached through a symbolic link, and no link inside its folder is followed";

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      owned_(other.owned_),
      failure_(other.failure_),
      reason_(std::move(other.reason_)),
      size_(other.size_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
    owned_ = other.owned_;
    failure_ = other.failure_;
    reason_ = std::move(other.reason_);
    size_ = other.size_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Fail(Failure failure, std::string reason) {
  failure_ = failure;
  reason_ = std::move(reason);
}

std::optional<std::vector<std::uint8_t>> ReadOnlyFile::ReadAll(std::uint64_t limit) {
  if (!is_open()) return std::nullopt;
  // One byte more than the limit is read to tell a file of the limit from a longer one.
  limit = std::min<std::uint64_t>(limit, SIZE_MAX - 1);
  if (size_ && *size_ > limit) {
    Fail(Failure::kTooLarge, "it is " + std::to_string(*size_) + " bytes, more than " + std::to_string(limit));
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  try {
    if (size_) bytes.reserve(static_cast<std::size_t>(*size_));
    std::size_t total = 0;
    for (;;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, limit + 1 - total));
      bytes.resize(total + want);
      std::size_t count = 0;
      if (!Read(bytes.data() + total, want, count)) return std::nullopt;
      total += count;
      bytes.resize(total);
      if (total > limit) {
        Fail(Failure::kTooLarge, "it holds more than " + std::to_string(limit) + " bytes");
        return std::nullopt;
      }
      if (count == 0) break;
    }
  } catch (const std::bad_alloc&) {
    Fail(Failure::kSystem, "not enough memory to hold it");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace vtx::platform
