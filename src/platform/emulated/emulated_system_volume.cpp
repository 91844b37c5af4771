#include "platform/emulated/emulated_system_volume.h"

#include <algorithm>
#include <string_view>

namespace vtx::platform::emulated {
namespace {

constexpr Status kErrorFilenameExcedRange = 206;

Status Answer(std::u16string_view text, char16_t* buffer, std::uint32_t capacity, Status too_long) {
  if (text.size() + 1 > capacity) return too_long;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
  return kErrorSuccess;
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

Status EmulatedSystemVolume::GetSystemDirectoryW(char16_t* buffer, std::uint32_t capacity) {
  return Answer(system_.system_directory, buffer, capacity, kErrorInsufficientBuffer);
}

Status EmulatedSystemVolume::GetVolumePathNameW(const char16_t* path, char16_t* buffer, std::uint32_t capacity) {
  const std::u16string_view text(path);
  if (text.size() < 2 || text[1] != u':') return kErrorFileNotFound;
  const char16_t root[] = {Upper(text[0]), u':', u'\\', u'\0'};
  return Answer(root, buffer, capacity, kErrorFilenameExcedRange);
}

Status EmulatedSystemVolume::GetVolumeNameForVolumeMountPointW(const char16_t* mount_point, char16_t* buffer,
                                                               std::uint32_t capacity) {
  const std::u16string_view text(mount_point);
  const bool system_root =
      text.size() == 3 && Upper(text[0]) == Upper(system_.system_directory[0]) && text[1] == u':' && text[2] == u'\\';
  if (!system_root || !system_.system_volume) return kErrorFileNotFound;
  return Answer(*system_.system_volume, buffer, capacity, kErrorFilenameExcedRange);
}

}  // namespace vtx::platform::emulated
