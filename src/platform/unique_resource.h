#pragma once

#include <utility>

namespace vtx::platform {

// Owns one system resource and releases it when the scope ends.
//
// Traits names the handle type, the value that means "no resource" (a file handle's is not a
// process handle's) and the close call:
//
//   struct Traits {
//     using handle_type = ...;
//     static handle_type invalid() noexcept;
//     static void close(handle_type) noexcept;
//   };
template <class Traits>
class unique_resource {
 public:
  using handle_type = typename Traits::handle_type;

  unique_resource() noexcept : handle_(Traits::invalid()) {}
  explicit unique_resource(handle_type handle) noexcept : handle_(handle) {}
  unique_resource(const unique_resource&) = delete;
  unique_resource& operator=(const unique_resource&) = delete;
  unique_resource(unique_resource&& other) noexcept : handle_(other.release()) {}
  unique_resource& operator=(unique_resource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~unique_resource() { reset(); }

  [[nodiscard]] handle_type get() const noexcept { return handle_; }
  [[nodiscard]] bool valid() const noexcept { return handle_ != Traits::invalid(); }
  explicit operator bool() const noexcept { return valid(); }

  // Gives up ownership without closing.
  [[nodiscard]] handle_type release() noexcept { return std::exchange(handle_, Traits::invalid()); }

  void reset(handle_type handle = Traits::invalid()) noexcept {
    handle_type old = std::exchange(handle_, handle);
    if (old != Traits::invalid()) Traits::close(old);
  }

 private:
  handle_type handle_;
};

}  // namespace vtx::platform
