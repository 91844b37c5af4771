#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/devices_port.h"
#include "platform/system_volume_port.h"

namespace vtx::test {

// A devices port that records every open and request and answers each request from a function
// of the tests: the readers' requests are compared byte by byte.
class RecordingDevices final : public platform::DevicesPort {
 public:
  struct Open {
    std::u16string path;
    std::uint32_t access;
    std::uint32_t share;
    std::uint32_t disposition;
  };
  struct Request {
    std::uint32_t code;
    std::vector<std::uint8_t> input;
    std::uint32_t output_size;
  };
  using Answer = std::function<platform::Status(const Request&, std::uint8_t* output, std::uint32_t& returned)>;

  platform::Status open_result = platform::kErrorSuccess;
  Answer answer = [](const Request&, std::uint8_t*, std::uint32_t&) { return platform::kErrorInvalidFunction; };
  std::vector<Open> opens;
  std::vector<Request> requests;
  int closes = 0;

  platform::Status CreateFileW(const char16_t* path, std::uint32_t access, std::uint32_t share,
                               std::uint32_t disposition, std::uint32_t, platform::DeviceHandle& device) override {
    opens.push_back({path, access, share, disposition});
    if (open_result != platform::kErrorSuccess) return open_result;
    device = &token_;
    return platform::kErrorSuccess;
  }
  platform::Status DeviceIoControl(platform::DeviceHandle, std::uint32_t code, const void* input,
                                   std::uint32_t input_size, void* output, std::uint32_t output_size,
                                   std::uint32_t& returned) override {
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    requests.push_back({code, std::vector<std::uint8_t>(bytes, bytes + input_size), output_size});
    return answer(requests.back(), static_cast<std::uint8_t*>(output), returned);
  }
  platform::Status CloseHandle(platform::DeviceHandle) override {
    ++closes;
    return platform::kErrorSuccess;
  }

 private:
  int token_ = 0;
};

// A Windows of a given version with nothing else.
class FixedVersion final : public platform::SystemVolumePort {
 public:
  explicit FixedVersion(std::uint32_t version) : version_(version) {}
  std::uint32_t GetVersion() override { return version_; }
  platform::Status GetSystemDirectoryW(char16_t*, std::uint32_t) override { return platform::kErrorFileNotFound; }
  platform::Status GetVolumePathNameW(const char16_t*, char16_t*, std::uint32_t) override {
    return platform::kErrorFileNotFound;
  }
  platform::Status GetVolumeNameForVolumeMountPointW(const char16_t*, char16_t*, std::uint32_t) override {
    return platform::kErrorFileNotFound;
  }

 private:
  std::uint32_t version_;
};

}  // namespace vtx::test
