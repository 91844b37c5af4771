#include "identity_fields.h"

#include <cstdio>

#include "command.h"
#include "fingerprint/fingerprint_computation.h"
#include "quoted_text.h"

namespace vtx::inspect {

using nlohmann::ordered_json;

std::string MemberName(std::string_view field) {
  std::string name;
  for (const char c : field) name += c == ' ' || c == '-' ? '_' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return name;
}

ordered_json IdentityDocument(const fingerprint::SmbiosIdentity& identity) {
  ordered_json document = ordered_json::object();
  for (const fingerprint::NamedText& text : fingerprint::FingerprintTexts(identity))
    document[MemberName(text.name)] = *text.text;
  const bool read = identity.status == platform::kErrorSuccess;
  document["system_uuid"] = read ? ordered_json(fingerprint::HexText(identity.system_uuid)) : ordered_json();
  document["processor_id"] = read ? ordered_json(fingerprint::HexText(identity.processor_id)) : ordered_json();
  return document;
}

ordered_json PlaceholdersDocument(const std::vector<fingerprint::PlaceholderFlag>& flags) {
  ordered_json list = ordered_json::array();
  for (const fingerprint::PlaceholderFlag& flag : flags)
    list.push_back({{"field", MemberName(flag.field)},
                    {"value", flag.value},
                    {"reason", flag.reason},
                    {"device", flag.device ? ordered_json(*flag.device) : ordered_json()}});
  return list;
}

namespace {

std::string HandleText(std::uint16_t handle) {
  char text[7] = {};
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(handle));
  return text;
}

}  // namespace

std::string PlaceholderNote(const ordered_json& placeholders, std::string_view field) {
  std::string devices;
  for (const ordered_json& flag : placeholders) {
    if (flag["field"].get_ref<const std::string&>() != field) continue;
    if (flag["device"].is_null()) return "  <- placeholder: " + flag["reason"].get<std::string>();
    devices += (devices.empty() ? "" : ", ") + HandleText(flag["device"].get<std::uint16_t>());
  }
  return devices.empty() ? std::string() : "  <- holds placeholders of the memory devices " + devices;
}

std::string DevicePlaceholderNote(const ordered_json& placeholders, std::string_view field, std::uint16_t handle) {
  for (const ordered_json& flag : placeholders)
    if (flag["field"].get_ref<const std::string&>() == field && !flag["device"].is_null() &&
        flag["device"].get<std::uint16_t>() == handle)
      return "  <- placeholder: " + flag["reason"].get<std::string>();
  return {};
}

void AppendIdentityRows(std::string& table, const ordered_json& identity, const ordered_json& placeholders) {
  const fingerprint::SmbiosIdentity names_of;
  for (const auto& [member, value] : identity.items()) {
    std::string row = member == "system_uuid" ? "system UUID" : member == "processor_id" ? "processor ID" : member;
    for (const fingerprint::NamedText& text : fingerprint::FingerprintTexts(names_of))
      if (MemberName(text.name) == member) row = text.name;
    // Byte fields are hexadecimal, byte 0 first; texts are quoted so that blanks show.
    std::string shown;
    if (value.is_null()) shown = "(none: no table was read)";
    else if (member == "system_uuid" || member == "processor_id") shown = value.get<std::string>();
    else shown = tools::Quoted(value.get<std::string>());
    AppendRow(table, "  " + row, shown + PlaceholderNote(placeholders, member));
  }
}

}  // namespace vtx::inspect
