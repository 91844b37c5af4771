#pragma once

#include <cstdarg>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <gamification/printf_format.h>

namespace vtx::exceptions {

// The code of an exception whose thrower gave none. Otherwise the code is the Windows error code
// of the failure: 126 when the telemetry library could not be had ("Module load failed."), 87 for
// a null argument, the system's last error for a known folder that could not be found.
inline constexpr std::int32_t kNoCode = -1;

// Marks a message that is taken as it is, not as a printf format: `error(126, as_is, u"100%")`
// answers "100%". Every message without values to format is thrown so; the format constructors
// are for the callers that format.
struct as_is_t {
  explicit constexpr as_is_t() = default;
};
inline constexpr as_is_t as_is{};

namespace detail {

// The root of the module's exceptions: a UTF-8 message and a signed code (kNoCode when the
// thrower gave none). The classes are defined here, in the one header every binary of the
// product includes, so that a host catches what the module throws; copies share the message
// text and cannot throw.
class base : public std::exception {
 public:
  base(std::int32_t code, std::string message)
      : message_(std::make_shared<const std::string>(std::move(message))), code_(code) {}

  [[nodiscard]] const char* what() const noexcept override { return message_->c_str(); }
  [[nodiscard]] std::int32_t code() const noexcept { return code_; }

 protected:
  // The formatting lives in the module's frame; a host only catches these classes and never
  // reaches it.
  static std::string Narrow(const char* format, std::va_list values);
  static std::string Wide(const char16_t* format, std::va_list values);
  // UTF-8 of a wide message taken as it is.
  static std::string Utf8(std::u16string_view message);

 private:
  std::shared_ptr<const std::string> message_;
  std::int32_t code_;
};

}  // namespace detail

// A failure the caller may be able to live with.
class error : public detail::base {
 public:
  error(std::int32_t code, as_is_t, std::string_view message) : base(code, std::string(message)) {}
  error(std::int32_t code, as_is_t, std::u16string_view message) : base(code, Utf8(message)) {}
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
  fatal(as_is_t, std::string_view message) : base(kNoCode, std::string(message)) {}
  fatal(std::int32_t code, as_is_t, std::string_view message) : base(code, std::string(message)) {}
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
