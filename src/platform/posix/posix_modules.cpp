#include "platform/posix/posix_modules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/install_layout.h"
#include "platform/library_names.h"
#include "platform/portable/utf_strings.h"
#include "platform/posix/executable_path.h"

namespace vtx::platform::posix {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Why dlopen refused an existing file, in Windows' terms: a file that is no library of this
// process's kind (not ELF, or ELF of the other word size) is kErrorBadExeFormat, as Windows
// answers for a file that is no valid program; anything else (a library it needs is missing, a
// symbol unresolved) stays kErrorModNotFound.
Status RefusalOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kErrorModNotFound;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return kErrorModNotFound;
  unsigned char ident[EI_NIDENT] = {};
  const ssize_t read = ::read(descriptor, ident, sizeof ident);
  ::close(descriptor);
  constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  if (read < static_cast<ssize_t>(sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
      ident[EI_CLASS] != kOwnClass)
    return kErrorBadExeFormat;
  return kErrorModNotFound;
}

// The file of a loaded library, or of the executable for the null module.
Status FileNameOf(ModuleHandle module, std::string& file_name) {
  // The executable's own link map has an empty name, as has the null module.
  const char* name = module == nullptr ? "" : static_cast<link_map*>(module)->l_name;
  file_name = name != nullptr && name[0] != '\0' ? std::string(name) : ExecutablePath();
  return file_name.empty() ? kErrorFileNotFound : kErrorSuccess;
}

// As GetModuleFileName writes a name: at most size - 1 characters and a NUL.
template <class Char>
Status CopyName(const std::basic_string<Char>& file_name, Char* buffer, std::uint32_t size, std::uint32_t& length) {
  if (size == 0 || buffer == nullptr) return kErrorInsufficientBuffer;
  if (file_name.size() >= size) {
    std::copy_n(file_name.data(), size - 1, buffer);
    buffer[size - 1] = Char();
    length = size;
    return kErrorInsufficientBuffer;
  }
  std::copy_n(file_name.c_str(), file_name.size() + 1, buffer);
  length = static_cast<std::uint32_t>(file_name.size());
  return kErrorSuccess;
}

}  // namespace

Status PosixModules::GetModuleHandleExW(std::uint32_t flags, const void* address, ModuleHandle& module) {
  if ((flags & kGetModuleHandleExFlagFromAddress) == 0) return kErrorInvalidParameter;
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
    return kErrorModNotFound;
  module = map;
  return kErrorSuccess;
}

Status PosixModules::GetModuleFileNameA(ModuleHandle module, char* buffer, std::uint32_t size, std::uint32_t& length) {
  std::string file_name;
  if (const Status status = FileNameOf(module, file_name)) return status;
  return CopyName(file_name, buffer, size, length);
}

Status PosixModules::GetModuleFileNameW(ModuleHandle module, char16_t* buffer, std::uint32_t size,
                                        std::uint32_t& length) {
  std::string file_name;
  if (const Status status = FileNameOf(module, file_name)) return status;
  return CopyName(portable::ToUtf16(file_name), buffer, size, length);
}

Status PosixModules::LoadLibraryW(const char16_t* file_name, ModuleHandle& module) {
  if (file_name == nullptr || file_name[0] == 0) return kErrorInvalidParameter;
  std::string name = LinuxLibraryName(portable::ToUtf8(portable::NulTerminated(file_name)));
  void* loaded = nullptr;
  // The file that was found and refused: Windows stops its search at the first file found.
  std::string refused;
  if (name.find('/') == std::string::npos) {
    const std::string beside_executable = FolderOf(ExecutablePath()) + name;
    loaded = ::dlopen(beside_executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded == nullptr && ::access(beside_executable.c_str(), F_OK) == 0) return RefusalOf(beside_executable);
  } else {
    // An installed tree keeps the programs apart from the libraries (bin and lib), where the
    // build tree keeps them together: a library asked for beside the program that is not there
    // is the one in the programs' library folder (what their RUNPATH names).
    const std::string programs = FolderOf(ExecutablePath());
    if (kProgramsToLibraries[0] != 0 && !programs.empty() && FolderOf(name) == programs &&
        ::access(name.c_str(), F_OK) != 0)
      name = programs + portable::ToUtf8(kProgramsToLibraries) + name.substr(programs.size());
    refused = name;
  }
  if (loaded == nullptr) loaded = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (loaded == nullptr) return refused.empty() ? kErrorModNotFound : RefusalOf(refused);
  module = loaded;
  return kErrorSuccess;
}

Status PosixModules::GetProcAddress(ModuleHandle module, const char* name, void*& address) {
  if (module == nullptr || name == nullptr) return kErrorInvalidHandle;
  ::dlerror();
  void* found = ::dlsym(module, name);
  if (found == nullptr) return kErrorProcNotFound;
  address = found;
  return kErrorSuccess;
}

Status PosixModules::FreeLibrary(ModuleHandle module) {
  if (module == nullptr) return kErrorInvalidHandle;
  return ::dlclose(module) == 0 ? kErrorSuccess : kErrorInvalidHandle;
}

}  // namespace vtx::platform::posix
