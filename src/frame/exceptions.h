#pragma once

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "frame/message_format.h"
#include "frame/printf_format.h"

namespace vtx::exceptions {

inline constexpr std::int32_t kNoCode = -1;

namespace detail {

std::string NarrowMessage(const std::u16string& message);

// The root of the module's exceptions: a UTF-8 message and a signed code (kNoCode when the
// thrower gave none). Everything is inline so that every binary of the product sees the same
// classes; copies share the message text and cannot throw.
class base : public std::exception {
 public:
  base(std::int32_t code, std::string message)
      : message_(std::make_shared<const std::string>(std::move(message))), code_(code) {}

  [[nodiscard]] const char* what() const noexcept override { return message_->c_str(); }
  [[nodiscard]] std::int32_t code() const noexcept { return code_; }

 protected:
  static std::string Narrow(const char* format, std::va_list values) { return FormatNarrow(format, values); }
  static std::string Wide(const char16_t* format, std::va_list values) {
    return NarrowMessage(FormatWide(format, values));
  }

 private:
  std::shared_ptr<const std::string> message_;
  std::int32_t code_;
};

}  // namespace detail

// A failure the caller may be able to live with.
class error : public detail::base {
 public:
  error(std::int32_t code, const char* format, ...) VTX_PRINTF_FORMAT(3, 4) : base(code, std::string()) {
    std::va_list values;
    va_start(values, format);
    static_cast<base&>(*this) = base(code, Narrow(format, values));
    va_end(values);
  }
  explicit error(const char16_t* format, ...) : base(kNoCode, std::string()) {
    std::va_list values;
    va_start(values, format);
    static_cast<base&>(*this) = base(kNoCode, Wide(format, values));
    va_end(values);
  }
  error(std::int32_t code, const char16_t* format, ...) : base(code, std::string()) {
    std::va_list values;
    va_start(values, format);
    static_cast<base&>(*this) = base(code, Wide(format, values));
    va_end(values);
  }
};

// A broken precondition.
class fatal : public detail::base {
 public:
  explicit fatal(const char* format, ...) VTX_PRINTF_FORMAT(2, 3) : base(kNoCode, std::string()) {
    std::va_list values;
    va_start(values, format);
    static_cast<base&>(*this) = base(kNoCode, Narrow(format, values));
    va_end(values);
  }
  fatal(std::int32_t code, const char* format, ...) VTX_PRINTF_FORMAT(3, 4) : base(code, std::string()) {
    std::va_list values;
    va_start(values, format);
    static_cast<base&>(*this) = base(code, Narrow(format, values));
    va_end(values);
  }
};

}  // namespace vtx::exceptions
