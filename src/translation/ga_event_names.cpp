#include "translation/ga_event_names.h"

namespace vtx::event_manager::google_analytics {

const std::map<std::int32_t, std::string>& EventNames() {
  // A function-local static is the one-time initialisation: concurrent first callers wait for
  // the one that builds it, and the runtime's at-exit list destroys it when the module goes.
  static const std::map<std::int32_t, std::string> names{
      {gamification::product_events::kScanScheduled, "ScanScheduled"},
      {gamification::product_events::kDatashredderExec, "DatashredderExec"},
      {gamification::product_events::kClientUpdate, "ClientUpdate"},
      {gamification::product_events::kInstallTrigger, "InstallTrigger"},
      {gamification::product_events::kRemove, "Remove"},
  };
  return names;
}

}  // namespace vtx::event_manager::google_analytics
