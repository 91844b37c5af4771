#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vtx::test {

// Writes `bytes` as the whole content of the file `name` in `folder` and answers its path.
std::filesystem::path WriteTestFile(const std::filesystem::path& folder, std::string_view name, std::string_view bytes);

// The path as the ports take it.
std::u16string WidePath(const std::filesystem::path& path);

}  // namespace vtx::test
