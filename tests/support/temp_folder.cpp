/*
 * Makes a folder under a name from the purpose, a random number and a process-wide counter, and
 * deletes it with the object.
 */
#include "temp_folder.h"

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vtx::test {

TempFolder::TempFolder(std::string_view purpose) {
  static std::atomic<unsigned> sequence{0};
  std::random_device device;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "gamification-" + std::string(purpose) + "-" + std::to_string(device()) + "-" +
                             std::to_string(sequence.fetch_add(1));
    std::error_code error;
    // An existing folder gives false here without an error, so it is not adopted and the next
    // attempt tries another name.
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder below " + base.string());
}

TempFolder::~TempFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace vtx::test
