#include "platform/emulated/registry_hive.h"

#include "platform/portable/ascii_case.h"

namespace vtx::platform::emulated {
namespace {

struct RootName {
  std::u16string_view long_name;
  std::u16string_view short_name;
  RegistryRoot root;
  bool classes;
};

constexpr RootName kRootNames[] = {
    {u"HKEY_LOCAL_MACHINE", u"HKLM", RegistryRoot::kLocalMachine, false},
    {u"HKEY_CLASSES_ROOT", u"HKCR", RegistryRoot::kLocalMachine, true},
    {u"HKEY_CURRENT_USER", u"HKCU", RegistryRoot::kCurrentUser, false},
    {u"HKEY_USERS", u"HKU", RegistryRoot::kUsers, false},
    {u"HKEY_CURRENT_CONFIG", u"HKCC", RegistryRoot::kCurrentConfig, false},
};

}  // namespace

RegistryKeyNode::~RegistryKeyNode() {
  std::vector<std::unique_ptr<RegistryKeyNode>> pending;
  const auto take_subkeys = [&pending](RegistryKeyNode& node) {
    for (auto& entry : node.subkeys_) pending.push_back(std::move(entry.second));
    node.subkeys_.clear();
  };
  take_subkeys(*this);
  while (!pending.empty()) {
    std::unique_ptr<RegistryKeyNode> node = std::move(pending.back());
    pending.pop_back();
    take_subkeys(*node);
  }  // each node dies here with no subkeys left
}

RegistryKeyNode& RegistryKeyNode::Subkey(std::u16string_view name) {
  std::unique_ptr<RegistryKeyNode>& subkey = subkeys_[portable::FoldedName(name)];
  if (subkey == nullptr) subkey = std::make_unique<RegistryKeyNode>();
  return *subkey;
}

const RegistryKeyNode* RegistryKeyNode::FindSubkey(std::u16string_view name) const {
  const auto found = subkeys_.find(portable::FoldedName(name));
  return found == subkeys_.end() ? nullptr : found->second.get();
}

void RegistryKeyNode::SetValue(std::u16string_view name, RegistryValue value) {
  values_[portable::FoldedName(name)] = std::move(value);
}

const RegistryValue* RegistryKeyNode::FindValue(std::u16string_view name) const {
  const auto found = values_.find(portable::FoldedName(name));
  return found == values_.end() ? nullptr : &found->second;
}

std::optional<RootLocation> RootLocationOfName(std::u16string_view name) {
  for (const RootName& root : kRootNames) {
    if (portable::EqualsIgnoringAsciiCase(name, root.long_name) ||
        portable::EqualsIgnoringAsciiCase(name, root.short_name)) {
      RootLocation location{root.root, {}};
      if (root.classes) location.prefix = {u"SOFTWARE", u"Classes"};
      return location;
    }
  }
  return std::nullopt;
}

RegistryHive::RegistryHive() {
  for (auto& root : roots_) root = std::make_unique<RegistryKeyNode>();
}

}  // namespace vtx::platform::emulated
