#include "install_state/known_folders.h"

#include <algorithm>

#include <gamification/exceptions.h>

#include "install_state/registry_values.h"
#include "platform/backends.h"
#include "platform/last_error.h"

namespace vtx::provo {
namespace {

constexpr char16_t kShellFoldersKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char16_t kCommonAppDataValue[] = u"Common AppData";
constexpr char kKnownFolderError[] = "Unable to retrieve a path of the known folder (%d)!";

constexpr char16_t kProductDataSuffix[] = u"\\VANTOR Software\\Vantor";
constexpr char16_t kPersistentDataSuffix[] = u"\\VANTOR Software\\Persistent Data\\Vantor";
constexpr char16_t kQkbDataSuffix[] = u"\\VANTOR Software\\RIDureved";

[[noreturn]] void ThrowKnownFolderError() {
  throw exceptions::error(static_cast<std::int32_t>(platform::GetLastError()), kKnownFolderError,
                          platform::kCsidlCommonAppData);
}

}  // namespace

std::u16string GetCommonAppDataFolder() {
  char16_t buffer[platform::kMaxPath] = {};
  if (platform::Current().shell->SHGetFolderPathW(platform::kCsidlCommonAppData, platform::kShgfpTypeCurrent, buffer) >=
      0)
    return std::u16string(buffer, std::find(buffer, buffer + platform::kMaxPath, u'\0'));

  std::u16string folder;
  if (!ReadRegistryString(platform::kHkeyLocalMachine, kShellFoldersKey, kCommonAppDataValue, folder,
                          platform::kRegistry32BitView))
    ThrowKnownFolderError();
  if (folder.size() >= platform::kMaxPath) {
    platform::SetLastError(platform::kErrorInsufficientBuffer);
    ThrowKnownFolderError();
  }
  return folder;
}

std::u16string GetProductDataFolder() { return GetCommonAppDataFolder() + kProductDataSuffix; }

std::u16string GetPersistentDataFolder() { return GetCommonAppDataFolder() + kPersistentDataSuffix; }

std::u16string GetQkbDataFolder() { return GetCommonAppDataFolder() + kQkbDataSuffix; }

}  // namespace vtx::provo
