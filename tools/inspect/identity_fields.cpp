#include "identity_fields.h"

#include <cstdio>

#include "command.h"
#include "fingerprint/fingerprint_computation.h"
#include "platform/portable/hex_digits.h"
#include "quoted_text.h"

namespace vtx::inspect {

using nlohmann::ordered_json;

// Applying it twice changes nothing, so IdentityMember can take a keyword or a finished member
// alike. Only ASCII letters are lowered, whatever the locale; other bytes pass unchanged.
std::string MemberName(std::string_view field) {
  std::string name;
  for (const char c : field)
    name += c == ' ' || c == '-' ? '_' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return name;
}

namespace {

constexpr char kUuidMember[] = "system_uuid";
constexpr char kUuidTextMember[] = "system_uuid_text";
constexpr char kProcessorIdMember[] = "processor_id";
// The version from which the table stores the UUID's first three fields least significant
// byte first.
constexpr int kUuidLittleEndianMajor = 2;
constexpr int kUuidLittleEndianMinor = 6;

}  // namespace

std::string UuidText(const std::array<std::uint8_t, 16>& uuid, int major, int minor) {
  const bool swapped =
      major > kUuidLittleEndianMajor || (major == kUuidLittleEndianMajor && minor >= kUuidLittleEndianMinor);
  static constexpr std::size_t kStored[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  static constexpr std::size_t kSwapped[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  const std::size_t* order = swapped ? kSwapped : kStored;
  std::string text;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    constexpr auto& kDigits = platform::portable::kUpperHexDigits;
    text += kDigits[uuid[order[i]] >> 4];
    text += kDigits[uuid[order[i]] & 0xF];
  }
  return text;
}

ordered_json IdentityDocument(const fingerprint::SmbiosIdentity& identity, int major, int minor) {
  ordered_json document = ordered_json::object();
  for (const fingerprint::NamedText& text : fingerprint::FingerprintTexts(identity))
    document[MemberName(text.name)] = *text.text;
  // Null keeps an unread table apart from one that really stores zero bytes. The texts above are
  // written whatever the status.
  const bool read = identity.status == platform::kErrorSuccess;
  document[kUuidMember] = read ? ordered_json(fingerprint::HexText(identity.system_uuid)) : ordered_json();
  document[kUuidTextMember] = read ? ordered_json(UuidText(identity.system_uuid, major, minor)) : ordered_json();
  document[kProcessorIdMember] = read ? ordered_json(fingerprint::HexText(identity.processor_id)) : ordered_json();
  return document;
}

std::vector<std::string> IdentityMembers() {
  std::vector<std::string> members;
  // A default identity serves only to list the field names; its values are not used.
  const fingerprint::SmbiosIdentity names_of;
  for (const fingerprint::NamedText& text : fingerprint::FingerprintTexts(names_of))
    members.push_back(MemberName(text.name));
  members.insert(members.end(), {kUuidMember, kProcessorIdMember});
  return members;
}

std::string IdentityMember(std::string_view name) {
  const std::string member = MemberName(name);
  // Asking for "system-uuid" matches system_uuid but answers system_uuid_text, so the caller gets
  // the canonical text and not the stored bytes.
  for (const std::string& known : IdentityMembers())
    if (known == member) return member == kUuidMember ? std::string(kUuidTextMember) : member;
  return {};
}

ordered_json PlaceholdersDocument(const std::vector<fingerprint::PlaceholderFlag>& flags) {
  // Made an array at once, so that no flags give [] and not null.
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
  // Room for "0x", four digits and the terminator; 16 bits never need more, and 0x1A is shown as
  // 0x001A.
  char text[7] = {};
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(handle));
  return text;
}

}  // namespace

std::string PlaceholderNote(const ordered_json& placeholders, std::string_view field) {
  std::string devices;
  for (const ordered_json& flag : placeholders) {
    if (flag["field"].get_ref<const std::string&>() != field) continue;
    // A flag without a device decides the note at once, even when device handles were already
    // gathered.
    if (flag["device"].is_null()) return "  <- placeholder: " + flag["reason"].get<std::string>();
    devices += (devices.empty() ? "" : ", ") + HandleText(flag["device"].get<std::uint16_t>());
  }
  return devices.empty() ? std::string() : "  <- holds placeholders of the memory devices " + devices;
}

// The null test must come before the handle is read, because converting a null to a number throws.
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
    // The member itself is the fallback label. The loop below finds the original name by search,
    // since MemberName turns both blanks and hyphens into underscores and cannot be reversed.
    std::string row = member == kUuidMember          ? "system UUID"
                      : member == kUuidTextMember    ? "system UUID, as text"
                      : member == kProcessorIdMember ? "processor ID"
                                                     : member;
    for (const fingerprint::NamedText& text : fingerprint::FingerprintTexts(names_of))
      if (MemberName(text.name) == member) row = text.name;
    // Byte fields are hexadecimal, byte 0 first; texts are quoted so that blanks show.
    std::string shown;
    // Tested first, because get<std::string>() throws on a null.
    if (value.is_null())
      shown = "(none: no table was read)";
    else if (member == kUuidMember || member == kUuidTextMember || member == kProcessorIdMember)
      shown = value.get<std::string>();
    else
      shown = tools::Quoted(value.get<std::string>());
    AppendRow(table, "  " + row, shown + PlaceholderNote(placeholders, member));
  }
}

}  // namespace vtx::inspect
