// The analytics road across real libraries: this program as the host, the real module loaded by
// its file name on the emulated machine that GAMIFICATION_MACHINE names (CTest names one of
// machines/), and the real settings library that the module loads by its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gamification/exceptions.h>
#include <gamification/exports.h>

#include "expected_hit.h"
#include "frame/version_check.h"
#include "host_event.h"
#include "platform/loaded_library.h"
#include "support/real_module.h"

namespace vtx {
namespace {

using event_manager::EventKind;
using event_manager::EventParameter;
using event_manager::IEvent;

// Skips unless the machine folder of the run is `name`.
#define REQUIRE_MACHINE(name)                                                                            \
  do {                                                                                                   \
    const char* machine = std::getenv("GAMIFICATION_MACHINE");                                           \
    if (machine == nullptr || !std::string(machine).ends_with(name)) GTEST_SKIP() << "needs " << (name); \
  } while (false)

const test::RealModule& Module() { return test::LoadedModule(); }

std::shared_ptr<IEvent> Event(EventKind kind, event_manager::EventParameters parameters = {}) {
  return std::make_shared<host::HostEvent>(
      host::HostEventData{7, kind, u"analytics_road_test", 0, std::move(parameters)});
}

TEST(Installed, TheModuleHandsOutAnalyticsTranslatorsThatTranslateOnTheMachine) {
  REQUIRE_MACHINE("small_installation");
  ASSERT_NE(Module().create, nullptr);
  const auto module = Module().create();
  const auto translator = module->CreateGaTranslator();
  ASSERT_TRUE(translator);
  EXPECT_NE(translator, module->CreateGaTranslator());
  EXPECT_EQ(translator->GetBaseIfcVersion(), 1);
  EXPECT_EQ(translator->GetIfcVersion(), 6);
  EXPECT_EQ(ifc::ModuleFileName(translator->GetModuleAddress()), Module().file_name);

  // The language comes from the machine's settings store, through the real settings library.
  test::ExpectedHit hit{.cid = "1b4e28ba-2fa1-41d2-883f-0016d3cca427",
                        .ul = "fr-FR",
                        .ea = "ScanScheduled",
                        .an = "Plus",
                        .av = "10.3.2700",
                        .aiid = "ck%207%2F%C3%A9"};
  EXPECT_EQ(translator->Translate(Event({1, 1, 4}), "UA-12345-6"), hit.Text());
  EXPECT_EQ(translator->Translate(Event({1, 1, 13}, {{u"new", {EventParameter::kText, u"10.4.1", 0}},
                                                     {u"previous", {EventParameter::kNumber, {}, 2700}}}),
                                  "UA-12345-6"),
            [&] {
              test::ExpectedHit update = hit.WithEvent("ClientUpdate");
              update.cd13 = "10.4.1";
              update.cd14 = "2700";
              return update.Text();
            }());
  EXPECT_EQ(translator->Translate(Event({1, 1, 19}), "UA-12345-6"), "");
}

TEST(NotInstalled, CreateGaTranslatorThrowsTheModulesErrorToTheHost) {
  REQUIRE_MACHINE("no_installation");
  ASSERT_NE(Module().create, nullptr);
  const auto module = Module().create();
  try {
    module->CreateGaTranslator();
    ADD_FAILURE() << "no exception";
  } catch (const exceptions::error& failure) {
    EXPECT_STREQ(failure.what(), "Getting of Setup Info failed.");
    EXPECT_EQ(failure.code(), -1);
  }
  // The telemetry road does not need the installation.
  EXPECT_TRUE(module->CreateZorbelTranslator());
}

}  // namespace
}  // namespace vtx
