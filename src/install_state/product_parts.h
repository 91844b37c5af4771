#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vtx {
class IniDocument;
}

namespace vtx::provo {

// One line of a part list of the state file: "name=text,version,time".
struct PartEntry {
  std::u16string text;
  // For the "program" and "setup" parts a packed version after the read (major in bits 24-31,
  // minor in bits 16-23, build in bits 0-15); for the others the number as written.
  std::uint32_t version = 0;
  std::int64_t time = 0;

  bool operator==(const PartEntry&) const = default;
};

// One part of one product in the per-product breakdown of the state file.
struct ProductPart {
  // Versions keep the bit pattern of what they come from, so a packed version with bit 31 set
  // survives the copy from a part list.
  std::uint32_t current_version = 0;
  std::int64_t current_time = 0;
  std::uint32_t latest_version = 0;
  std::int64_t latest_time = 0;
  std::map<std::u16string, std::int32_t> groups;

  bool operator==(const ProductPart&) const = default;
};

// Keys compare code unit by code unit: "program" and "Program" are different parts.
using PartMap = std::map<std::u16string, PartEntry>;
using GroupMap = std::map<std::u16string, bool>;
using ProductPartMap = std::map<std::u16string, ProductPart>;
using ProductMap = std::map<std::u16string, ProductPartMap>;

// The part list of `section` (three comma-separated items per key; other lines are skipped).
// The version item goes through the strict unsigned conversion and its std::invalid_argument or
// std::out_of_range leaves this function; the time item is read from its leading digits.
PartMap read_part_list(const IniDocument& document, std::u16string_view section);

// [product.groups]: a group is on when its integer value is non-zero.
GroupMap read_groups(const IniDocument& document);

// The subsections of [products]: product, then part, then "current", "latest" and "groups".
// Bad numbers read as 0.
ProductMap read_products(const IniDocument& document);

// The version of part entry `v` of the "program" or "setup" part as a full packed version: the
// build number with the major and minor version that the edition's release table gives it.
// Values above 65535 (all bits set included) are full versions already and stay.
std::uint32_t pack_part_version(std::uint32_t v, std::int32_t edition);

// Packs the entries named exactly "program" and "setup"; the others stay as written.
void pack_part_versions(PartMap& parts, std::int32_t edition);

// The per-product breakdown that the flat lists imply, for state files that have none: "iex",
// "jrog2" and "vps" belong to product "vps" (with "vps" as its part "scanner"), everything else
// to product "program" (with "program" as its part "prg"), and the groups go to program/prg.
ProductMap synthesize_products(const PartMap& parts_current, const PartMap& parts_latest, const GroupMap& groups);

}  // namespace vtx::provo
