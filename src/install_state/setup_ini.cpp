#include "install_state/setup_ini.h"

#include <optional>

#include "config_text/ini_document.h"
#include "config_text/number_conversion.h"
#include "config_text/split.h"
#include "install_state/guid_text.h"
#include "install_state/persistent_guid.h"
#include "platform/backends.h"

namespace vtx::provo {
namespace {

constexpr char16_t kCommonSection[] = u"Common";
constexpr char16_t kDelayedSection[] = u"DelayedInstallation";
constexpr char16_t kCurrentPartsSection[] = u"product.parts.current";
constexpr char16_t kLatestPartsSection[] = u"product.parts.latest";
constexpr char16_t kComponentSeparator[] = u",";

constexpr std::int32_t kDefaultEdition = 1;
constexpr std::int32_t kNoEdition = -1;
constexpr char16_t kDefaultNewDirectoryName[] = u"New";

// File times count 100-nanosecond intervals from 1601-01-01.
constexpr std::uint64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr std::uint64_t kUnixEpochAsFileTime = 116'444'736'000'000'000;

UnixTime CurrentUnixTime() {
  std::uint64_t now = 0;
  platform::Current().system_info->GetSystemTimeAsFileTime(now);
  if (now < kUnixEpochAsFileTime) return 0;
  return static_cast<UnixTime>((now - kUnixEpochAsFileTime) / kFileTimeTicksPerSecond);
}

void ReadCommon(const IniDocument& document, SetupIni& setup) {
  const IniDocument& common = document.Section(kCommonSection);
  setup.guid = common.GetString(u"GUID", setup.guid);
  setup.guid_created = common.GetInt64(u"GuidCreated");
  setup.edition = common.GetInt(u"Edition", kDefaultEdition);
  setup.new_edition = common.GetInt(u"NewEdition", kNoEdition);
  setup.product_id = common.GetString(u"ProductId", u"");
  setup.build_id = common.GetString(u"BuildId", u"");
  setup.cookie = common.GetString(u"Cookie", u"");
  setup.debug = common.GetInt(u"Debug", 0) != 0;
  setup.new_directory_name = common.GetString(u"NewDirectoryName", kDefaultNewDirectoryName);
}

void ReadDelayedInstallation(const IniDocument& document, SetupIni& setup) {
  const auto found = document.sections.find(std::u16string_view(kDelayedSection));
  if (found == document.sections.end()) return;
  const IniDocument& delayed = found->second;
  setup.delayed_installation_needed = delayed.GetInt(u"IsNeeded", 0) != 0;
  setup.delayed_components.clear();
  for (std::u16string& component : split(delayed.GetString(u"DelayedComponents", u""), kComponentSeparator))
    setup.delayed_components.insert(std::move(component));
}

}  // namespace

SetupIni::SetupIni() {
  guid = make_random_guid_text();
  guid_created = CurrentUnixTime();
  if (const std::optional<PersistentGuidValues> persistent = read_persistent_guid()) {
    persistent_guid = persistent->guid;
    persistent_guid_created = persistent->guid_created ? LeadingInt64(*persistent->guid_created) : 0;
  } else {
    persistent_guid = guid;
    persistent_guid_created = guid_created;
  }
}

bool SetupIni::read_setup_ini() {
  IniDocument document;
  if (!document.Load(ini_path)) return false;

  // Filled aside and taken over at the end, so that a part entry's conversion error, which
  // leaves this function, leaves no half-read record behind.
  SetupIni read = *this;
  ReadCommon(document, read);
  ReadDelayedInstallation(document, read);
  read.parts_current = read_part_list(document, kCurrentPartsSection);
  read.parts_latest = read_part_list(document, kLatestPartsSection);
  read.groups = read_groups(document);
  read.products = read_products(document);

  pack_part_versions(read.parts_current, read.edition);
  pack_part_versions(read.parts_latest, read.edition);
  if (read.products.empty()) read.products = synthesize_products(read.parts_current, read.parts_latest, read.groups);
  *this = std::move(read);
  return true;
}

}  // namespace vtx::provo
