#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace vtx {

// Every object that crosses a library boundary derives from InterfaceBase. Each interface level
// reports a constant version, which the receiver compares before it uses the object. The order
// of the virtual operations below is part of the contract between libraries: never insert or
// reorder.

class InterfaceObjectReference {};

class InterfaceBase : public virtual InterfaceObjectReference {
 public:
  static constexpr std::int32_t kBaseIfcVersion = 1;

  virtual ~InterfaceBase() = default;
  virtual std::int32_t GetBaseIfcVersion() const = 0;
  // Any address inside the library that implements the object; used to name it in messages.
  virtual const void* GetModuleAddress() const = 0;
};

class ModuleInterfaceBase : public InterfaceBase {
 public:
  static constexpr std::int32_t kIfcVersion = 2;

  virtual std::int32_t GetIfcVersion() const = 0;
  // Bit 0 set marks a debug build.
  virtual std::int32_t GetBuildConfiguration() const = 0;
};

inline constexpr std::int32_t kReleaseBuildConfiguration = 2;
inline constexpr std::int32_t kDebugBuildConfigurationBit = 1;

// An interface version or build configuration that does not match. Inline so that every library
// of the product sees the same class.
class WrongIfcVersion : public std::exception {
 public:
  explicit WrongIfcVersion(std::string message) : message_(std::make_shared<const std::string>(std::move(message))) {}
  [[nodiscard]] const char* what() const noexcept override { return message_->c_str(); }

 private:
  std::shared_ptr<const std::string> message_;
};

}  // namespace vtx
