#include "variant.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <variant>

namespace vtx::event_manager::zorbel::detail {
namespace {

std::invalid_argument Unreadable(std::string_view what, std::string_view item) {
  return std::invalid_argument(std::string(kVariantSetting) + ": " + std::string(what) + " \"" + std::string(item) +
                               "\"");
}

std::int32_t Number(std::string_view value, std::string_view item) {
  std::int32_t number = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number);
  if (value.empty() || error != std::errc() || stop != end) throw Unreadable("not a 32-bit number in", item);
  return number;
}

Failure FailureOf(std::string_view value, std::string_view item) {
  if (value == "throw") return Failure::kThrow;
  if (value == "null") return Failure::kNull;
  throw Unreadable("neither throw nor null in", item);
}

void Apply(Variant& variant, std::string_view item) {
  const std::size_t equals = item.find('=');
  if (equals == std::string_view::npos) throw Unreadable("no NAME=VALUE in", item);
  const std::string_view name = item.substr(0, equals);
  const std::string_view value = item.substr(equals + 1);
  if (name == "build-configuration") {
    variant.build_configuration = Number(value, item);
  } else if (name == "base-version") {
    variant.base_version = Number(value, item);
  } else if (name == "ifc-version") {
    variant.ifc_version = Number(value, item);
  } else if (name == "module-version") {
    variant.module_version = Number(value, item);
  } else if (name == "event-base-version") {
    variant.event_base_version = Number(value, item);
  } else if (name == "event-version") {
    variant.event_version = Number(value, item);
  } else if (name == "factory") {
    variant.factory = FailureOf(value, item);
  } else if (name == "create-event") {
    variant.create_event = FailureOf(value, item);
  } else {
    throw Unreadable("unknown name in", item);
  }
}

// Either the variant or why the setting could not be read.
using ReadSetting = std::variant<Variant, std::invalid_argument>;

ReadSetting ReadCurrentSetting() {
  const char* setting = std::getenv(kVariantSetting);
  try {
    return ParseVariant(setting != nullptr ? setting : "");
  } catch (const std::invalid_argument& unreadable) {
    return unreadable;
  }
}

}  // namespace

Variant ParseVariant(std::string_view setting) {
  Variant variant;
  while (!setting.empty()) {
    const std::size_t comma = setting.find(',');
    Apply(variant, setting.substr(0, comma));
    if (comma == std::string_view::npos) break;
    setting.remove_prefix(comma + 1);
  }
  return variant;
}

const Variant& CurrentVariant() {
  static const ReadSetting current = ReadCurrentSetting();
  if (const auto* unreadable = std::get_if<std::invalid_argument>(&current)) throw *unreadable;
  return std::get<Variant>(current);
}

}  // namespace vtx::event_manager::zorbel::detail
