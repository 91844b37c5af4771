#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fingerprint/fingerprint_explanation.h"
#include "fingerprint/smbios_identity.h"

namespace vtx::inspect {

// The SMBIOS identity as `fingerprint --explain` and `smbios` show it: the fourteen texts in the
// order the firmware digest takes them, then the UUID as the table stores it, its canonical text
// (UuidText) and the processor ID (the three null when no table was read, since the digest then
// takes none of them). `major` and `minor` are the table's SMBIOS version.
nlohmann::ordered_json IdentityDocument(const fingerprint::SmbiosIdentity& identity, int major, int minor);

// The UUID's canonical text, 8-4-4-4-12 upper-case hexadecimal digits, as dmidecode and
// Win32_ComputerSystemProduct.UUID show it: from SMBIOS 2.6 on the table stores the first three
// fields least significant byte first, and they are shown reversed; before 2.6 the bytes are
// shown in the order stored.
std::string UuidText(const std::array<std::uint8_t, 16>& uuid, int major, int minor);

// The member name of an identity field named on the command line: dmidecode's keyword
// ("system-serial-number", "system-uuid") or the member itself; empty for no identity field.
std::string IdentityMember(std::string_view name);

// Every member IdentityMember answers, in the document's order.
std::vector<std::string> IdentityMembers();

// A field's name as a JSON member: "power-supply serial number" is power_supply_serial_number.
std::string MemberName(std::string_view field);

// The placeholder flags, each {field, value, reason, device} with the field as MemberName gives
// it and the memory device's handle (null for a field of its own).
nlohmann::ordered_json PlaceholdersDocument(const std::vector<fingerprint::PlaceholderFlag>& flags);

// " <- placeholder: reason" for the member `field` when it is flagged, else nothing; for a memory
// field, which is flagged device by device, the handles of the devices whose strings are.
std::string PlaceholderNote(const nlohmann::ordered_json& placeholders, std::string_view field);
// The note of one memory device's string of the member `field`.
std::string DevicePlaceholderNote(const nlohmann::ordered_json& placeholders, std::string_view field,
                                  std::uint16_t handle);

// One row per field of an IdentityDocument, each flagged one marked.
void AppendIdentityRows(std::string& table, const nlohmann::ordered_json& identity,
                        const nlohmann::ordered_json& placeholders);

}  // namespace vtx::inspect
