#pragma once

#include <filesystem>
#include <string_view>

namespace vtx::test {

// The folder of the running test program, where every binary of the build lies.
std::filesystem::path BinaryFolder();

// A program of the build by its Windows name ("provo.exe" is "provo" on Linux).
std::filesystem::path BuiltProgram(std::string_view windows_name);

}  // namespace vtx::test
