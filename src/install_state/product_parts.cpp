#include "install_state/product_parts.h"

#include <span>
#include <string_view>

#include "config_text/ini_document.h"
#include "config_text/number_conversion.h"

namespace vtx::provo {
namespace {

constexpr char16_t kGroupsSection[] = u"product.groups";
constexpr char16_t kProductsSection[] = u"products";
constexpr char16_t kCurrentSection[] = u"current";
constexpr char16_t kLatestSection[] = u"latest";
constexpr char16_t kPartGroupsSection[] = u"groups";
constexpr char16_t kVersionKey[] = u"version";
constexpr char16_t kTimeKey[] = u"time";
constexpr char16_t kItemSeparator = u',';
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
    {720, 5, 0},  {909, 5, 1},   {1382, 6, 0},  {1474, 7, 0},           {1995, 8, 0},
    {2021, 9, 0}, {2208, 10, 0}, {2214, 10, 2}, {kLargestBuild, 10, 3},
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

// The three items of a part line, as views of it; false when it has more or fewer.
bool SplitPartLine(std::u16string_view line, std::u16string_view (&items)[kPartItems]) {
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < kPartItems; ++i) {
    const std::size_t separator = line.find(kItemSeparator, start);
    if (separator == std::u16string_view::npos) return false;
    items[i] = line.substr(start, separator - start);
    start = separator + 1;
  }
  items[kPartItems - 1] = line.substr(start);
  return items[kPartItems - 1].find(kItemSeparator) == std::u16string_view::npos;
}

constexpr const char16_t* kPackedParts[] = {u"program", u"setup"};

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

// The maps below are filled from a section's names, which are unique even without regard to
// letter case and come in its case-blind order. For the usual small-letter names that is also
// the maps' order, so the end is the right place and an insert compares once; emplace_hint
// rather than insert_or_assign or try_emplace, which look the place up twice.

PartMap read_part_list(const IniDocument& document, std::u16string_view section) {
  PartMap parts;
  const IniDocument& list = document.Section(section);
  for (const auto& [name, value] : list.values) {
    std::u16string_view items[kPartItems];
    if (!SplitPartLine(value, items)) continue;
    PartEntry entry;
    entry.version = StrictUInt32(items[1]);
    entry.time = LeadingInt64(items[2]);
    entry.text.assign(items[0]);
    parts.emplace_hint(parts.end(), std::u16string(name), std::move(entry));
  }
  return parts;
}

GroupMap read_groups(const IniDocument& document) {
  GroupMap groups;
  const IniDocument& section = document.Section(kGroupsSection);
  for (const auto& [name, value] : section.values)
    groups.emplace_hint(groups.end(), std::u16string(name), Int32Or(value, 0) != 0);
  return groups;
}

ProductMap read_products(const IniDocument& document) {
  ProductMap products;
  // The children are walked as they are rather than looked up again by a joined dotted name,
  // which a name with a dot in it (possible below the reader's nesting limit) would lead astray.
  for (const auto& [product_name, product_section] : document.Section(kProductsSection).sections) {
    ProductPartMap& parts =
        products.emplace_hint(products.end(), std::u16string(product_name), ProductPartMap())->second;
    for (const auto& [part_name, part_section] : product_section.sections) {
      ProductPart& part = parts.emplace_hint(parts.end(), std::u16string(part_name), ProductPart())->second;
      const IniDocument& current = part_section.Section(kCurrentSection);
      part.current_version = static_cast<std::uint32_t>(current.GetInt(kVersionKey, 0));
      part.current_time = current.GetInt64(kTimeKey);
      const IniDocument& latest = part_section.Section(kLatestSection);
      part.latest_version = static_cast<std::uint32_t>(latest.GetInt(kVersionKey, 0));
      part.latest_time = latest.GetInt64(kTimeKey);
      const IniDocument& groups = part_section.Section(kPartGroupsSection);
      for (const auto& [group, value] : groups.values)
        part.groups.emplace_hint(part.groups.end(), std::u16string(group), Int32Or(value, 0));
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
  for (const char16_t* name : kPackedParts) {
    const auto found = parts.find(name);
    if (found != parts.end()) found->second.version = pack_part_version(found->second.version, edition);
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
