#pragma once

#include <string>

namespace vtx::provo {

// The common application data folder: what the shell answers, else the "Common AppData" value
// of the shell-folders key (default view). When neither gives it, throws
// exceptions::error with the thread's last-error code and "Unable to retrieve a path of the
// known folder (35)!"; a registry text too long for a path (260 characters with its NUL) is
// refused the same way, with kErrorInsufficientBuffer.
std::u16string GetCommonAppDataFolder();

// The product's folders below it, by plain concatenation; they throw what
// GetCommonAppDataFolder throws.
std::u16string GetProductDataFolder();
std::u16string GetPersistentDataFolder();
std::u16string GetQkbDataFolder();

}  // namespace vtx::provo
