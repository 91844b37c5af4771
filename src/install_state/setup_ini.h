#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "install_state/product_parts.h"

namespace vtx::provo {

// Seconds since the Unix epoch.
using UnixTime = std::int64_t;

// What the installer recorded in its state file "setup.ini", and the installation's GUIDs.
// Before a successful read only the four GUID fields carry information; a failed read changes
// no field.
struct SetupIni {
  // Draws a random GUID text for `guid` and stamps it with the current time; takes the
  // persistent GUID of the registry's persistent storage key (32-bit view) when it has a
  // non-empty one, with its "GuidCreated" text's leading number (0 when unreadable), and
  // otherwise the random GUID and its time.
  SetupIni();

  std::u16string folder;
  std::u16string ini_path;
  std::u16string guid;
  UnixTime guid_created = 0;
  std::u16string persistent_guid;
  UnixTime persistent_guid_created = 0;
  std::u16string product_id;
  std::int32_t edition = -1;
  std::int32_t new_edition = -1;
  std::u16string build_id;
  std::u16string cookie;
  std::u16string new_directory_name;
  bool delayed_installation_needed = false;
  std::set<std::u16string> delayed_components;
  bool debug = false;
  PartMap parts_current;
  PartMap parts_latest;
  GroupMap groups;
  ProductMap products;

  // Reads `ini_path` under the ini reader's shared lock: [Common], [DelayedInstallation] (only
  // when the file has that section), the part lists, groups and per-product sections, then packs
  // the "program" and "setup" versions and, when the file has no per-product sections, builds
  // them from the flat lists. False, with the reader's last-error code, when the file cannot be
  // opened, locked or read. A part entry whose version item is no number or exceeds 32 bits
  // throws std::invalid_argument or std::out_of_range; the record is then left as it was.
  bool read_setup_ini();
};

}  // namespace vtx::provo
