#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::platform::emulated {

struct RegistryValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// The deepest a key may lie below its hive's root, as on Windows ("a registry tree can be 512
// levels deep"). HKEY_CLASSES_ROOT\X lies at level 3 (SOFTWARE\Classes\X).
inline constexpr std::size_t kMaxKeyDepth = 512;

// The longest name of one key, in UTF-16 units, as on Windows.
inline constexpr std::size_t kMaxKeyNameLength = 255;

// One key of the emulated registry with its subkeys and values. Names compare without regard to
// ASCII case; the empty value name is the key's default value.
class RegistryKeyNode {
 public:
  RegistryKeyNode() = default;
  // Tears the subtree down without recursion, so that no depth of keys can exhaust the stack.
  ~RegistryKeyNode();
  RegistryKeyNode(const RegistryKeyNode&) = delete;
  RegistryKeyNode& operator=(const RegistryKeyNode&) = delete;

  // The subkey of that name, made when it is missing.
  RegistryKeyNode& Subkey(std::u16string_view name);
  [[nodiscard]] const RegistryKeyNode* FindSubkey(std::u16string_view name) const;

  void SetValue(std::u16string_view name, RegistryValue value);
  [[nodiscard]] const RegistryValue* FindValue(std::u16string_view name) const;

 private:
  std::map<std::u16string, std::unique_ptr<RegistryKeyNode>> subkeys_;
  std::map<std::u16string, RegistryValue> values_;
};

// The hives a machine has. HKEY_CLASSES_ROOT is no hive of its own: it is
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
enum class RegistryRoot { kLocalMachine, kCurrentUser, kUsers, kCurrentConfig };

// A root key and the path below it that a predefined key or a root name stands for.
struct RootLocation {
  RegistryRoot root;
  std::vector<std::u16string> prefix;
};

// "HKEY_LOCAL_MACHINE" and the other root names of exported files (and their short forms, such
// as "HKLM"), without regard to case.
std::optional<RootLocation> RootLocationOfName(std::u16string_view name);

class RegistryHive {
 public:
  RegistryHive();

  RegistryKeyNode& Root(RegistryRoot root) { return *roots_[static_cast<std::size_t>(root)]; }
  [[nodiscard]] const RegistryKeyNode& Root(RegistryRoot root) const { return *roots_[static_cast<std::size_t>(root)]; }

 private:
  std::unique_ptr<RegistryKeyNode> roots_[4];
};

}  // namespace vtx::platform::emulated
