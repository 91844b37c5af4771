#include "install_state/product_parts.h"

#include <span>
#include <vector>

#include "config_text/ini_document.h"
#include "config_text/number_conversion.h"
#include "config_text/split.h"

namespace vtx::provo {
namespace {

constexpr char16_t kGroupsSection[] = u"product.groups";
constexpr char16_t kProductsSection[] = u"products";
constexpr char16_t kCurrentSection[] = u"current";
constexpr char16_t kLatestSection[] = u"latest";
constexpr char16_t kPartGroupsSection[] = u"groups";
constexpr char16_t kVersionKey[] = u"version";
constexpr char16_t kTimeKey[] = u"time";
constexpr char16_t kItemSeparator[] = u",";
constexpr std::size_t kPartItems = 3;

constexpr std::uint32_t kLargestBuild = 0xFFFF;

// The releases of an edition family: the first row whose last build is not below the build
// number names its major and minor version.
struct Release {
  std::uint32_t last_build;
  std::uint32_t major;
  std::uint32_t minor;
};

constexpr Release kConsumerReleases[] = {
    {720, 5, 0},   {909, 5, 1},    {1382, 6, 0},   {1474, 7, 0},        {1995, 8, 0},
    {2021, 9, 0},  {2208, 10, 0},  {2214, 10, 2},  {kLargestBuild, 10, 3},
};
constexpr Release kEdition14Releases[] = {{2504, 10, 0}, {2505, 10, 2}, {kLargestBuild, 10, 3}};
constexpr Release kOtherReleases[] = {{kLargestBuild, 8, 0}};

template <std::size_t N>
constexpr std::span<const Release> Rows(const Release (&rows)[N]) {
  return {rows, N};
}

std::span<const Release> ReleasesOf(std::int32_t edition) {
  switch (edition) {
    case 1:
    case 2:
    case 3:
    case 12: return Rows(kConsumerReleases);
    case 14: return Rows(kEdition14Releases);
    default: return Rows(kOtherReleases);
  }
}

bool IsPackedPart(const std::u16string& name) { return name == u"program" || name == u"setup"; }

// Where the flat lists' parts sit in the per-product breakdown.
std::u16string ProductOf(const std::u16string& part) {
  return part == u"iex" || part == u"jrog2" || part == u"vps" ? u"vps" : u"program";
}

std::u16string PartNameOf(const std::u16string& part) {
  if (part == u"program") return u"prg";
  if (part == u"vps") return u"scanner";
  return part;
}

}  // namespace

PartMap read_part_list(const IniDocument& document, std::u16string_view section) {
  PartMap parts;
  const IniDocument& list = document.Section(section);
  for (const auto& [name, value] : list.values) {
    const std::vector<std::u16string> items = split(value, kItemSeparator);
    if (items.size() != kPartItems) continue;
    PartEntry entry;
    entry.text = items[0];
    entry.version = StrictUInt32(items[1]);
    entry.time = LeadingInt64(items[2]);
    parts[name.str()] = std::move(entry);
  }
  return parts;
}

GroupMap read_groups(const IniDocument& document) {
  GroupMap groups;
  const IniDocument& section = document.Section(kGroupsSection);
  for (const auto& [name, value] : section.values) groups[name.str()] = section.GetInt(name, 0) != 0;
  return groups;
}

ProductMap read_products(const IniDocument& document) {
  ProductMap products;
  // The children are walked as they are rather than looked up again by a joined dotted name,
  // which a name with a dot in it (possible below the reader's nesting limit) would lead astray.
  for (const auto& [product_name, product_section] : document.Section(kProductsSection).sections) {
    ProductPartMap& parts = products[product_name.str()];
    for (const auto& [part_name, part_section] : product_section.sections) {
      ProductPart& part = parts[part_name.str()];
      const IniDocument& current = part_section.Section(kCurrentSection);
      part.current_version = static_cast<std::uint32_t>(current.GetInt(kVersionKey, 0));
      part.current_time = current.GetInt64(kTimeKey);
      const IniDocument& latest = part_section.Section(kLatestSection);
      part.latest_version = static_cast<std::uint32_t>(latest.GetInt(kVersionKey, 0));
      part.latest_time = latest.GetInt64(kTimeKey);
      const IniDocument& groups = part_section.Section(kPartGroupsSection);
      for (const auto& [group, value] : groups.values) part.groups[group.str()] = groups.GetInt(group, 0);
    }
  }
  return products;
}

std::uint32_t pack_part_version(std::uint32_t v, std::int32_t edition) {
  if (v > kLargestBuild) return v;
  for (const Release& release : ReleasesOf(edition)) {
    if (v <= release.last_build) return v | release.major << 24 | release.minor << 16;
  }
  return v;  // not reached: every family ends at the largest build
}

void pack_part_versions(PartMap& parts, std::int32_t edition) {
  for (auto& [name, entry] : parts) {
    if (IsPackedPart(name)) entry.version = pack_part_version(entry.version, edition);
  }
}

ProductMap synthesize_products(const PartMap& parts_current, const PartMap& parts_latest, const GroupMap& groups) {
  ProductMap products;
  for (const auto& [name, entry] : parts_current) {
    ProductPart& part = products[ProductOf(name)][PartNameOf(name)];
    part.current_version = entry.version;
    part.current_time = entry.time;
  }
  for (const auto& [name, entry] : parts_latest) {
    ProductPart& part = products[ProductOf(name)][PartNameOf(name)];
    part.latest_version = entry.version;
    part.latest_time = entry.time;
  }
  if (!groups.empty()) {
    ProductPart& program = products[u"program"][u"prg"];
    for (const auto& [name, on] : groups) program.groups[name] = on ? 1 : 0;
  }
  return products;
}

}  // namespace vtx::provo
