// vtx::settings::GetProperty: properties of the product's settings store, current on every call
// (the store is a small file that tests and the host change while a process runs).

#include <string>
#include <type_traits>

#include "platform/portable/utf_codec.h"
#include "property_store.h"
#include "translation/settings_library.h"

namespace vtx::settings {

static_assert(std::is_same_v<decltype(&GetProperty), GetPropertyFunction>,
              "the module calls GetProperty through GetPropertyFunction");

std::uint32_t GetProperty(const char16_t* name, std::int32_t* value) {
  if (name == nullptr || value == nullptr) return kInvalidArgument;
  try {
    int length = 0;
    while (name[length] != 0) ++length;
    std::string utf8_name(static_cast<std::size_t>(length) * 3, '\0');
    const int written =
        platform::portable::WideToUtf8(name, length, utf8_name.data(), static_cast<int>(utf8_name.size()));
    utf8_name.resize(static_cast<std::size_t>(written > 0 ? written : 0));

    std::string buffer;
    const auto store = stand_in::ReadStore(buffer);
    if (!store) return kStoreMissing;
    const stand_in::PropertyValue property = stand_in::FindProperty(*store, utf8_name);
    switch (property.lookup) {
      case stand_in::Lookup::kFound: *value = property.value; return kPropertyFound;
      case stand_in::Lookup::kInvalid: return kPropertyInvalid;
      case stand_in::Lookup::kPropertyMissing: return kPropertyMissing;
      case stand_in::Lookup::kStoreMissing: break;
    }
    return kStoreMissing;
  } catch (...) {
    // Nothing may leave a settings call; a store that cannot be read is a missing store.
    return kStoreMissing;
  }
}

}  // namespace vtx::settings
