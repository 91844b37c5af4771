#include "translation/edition_name.h"

#include <string_view>

namespace vtx::event_manager::google_analytics {
namespace {

struct Edition {
  std::int32_t code;
  std::string_view short_name;
};

// The editions the installer records; the names are the ones the analytics reports group by.
constexpr Edition kEditions[] = {
    {1, "Free"}, {2, "Plus"}, {3, "Pro"}, {12, "Ultimate"}, {14, "Small Business"},
};

}  // namespace

std::string EditionShortName(std::int32_t edition) {
  for (const Edition& known : kEditions)
    if (known.code == edition) return std::string(known.short_name);
  return {};
}

}  // namespace vtx::event_manager::google_analytics
