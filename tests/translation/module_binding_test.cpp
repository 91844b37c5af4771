/*
 * Tests how ModuleBinding loads the telemetry module and decides whether to accept it, with a fake
 * library behind the modules port. Get covers loading: failures give one error and may be retried,
 * and threads racing for the first call share one load. Open covers acceptance: the build
 * configuration comes first, then three interface versions in a fixed order, and a refusal throws
 * WrongIfcVersion with a message naming what failed.
 */
#include "translation/module_binding.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gamification/exceptions.h>

#include "support/fake_telemetry_library.h"
#include "support/program_line.h"
#include "support/test_binaries.h"

namespace vtx::gamification::detail {
namespace {

using fakes::FakeTelemetryLibrary;

class ModuleBindingTest : public ::testing::Test {
 protected:
  // Declared before the scope that holds its address, so it is built first and destroyed last,
  // after the scope has ended.
  FakeTelemetryLibrary library;
  platform::ScopedBackends scope{platform::Backends{&library, nullptr}};
  // Each test resolves the factory afresh, as a new process would.
  DelayedImport factory{event_manager::zorbel::kLibraryName, event_manager::zorbel::detail::kCreateModuleSymbol};
};

// The module line of this program, which holds the binding and the fake telemetry library: both
// libraries a message names here.
std::string ThisProgramLine() { return test::ProgramModuleLine("module_binding_test"); }

// Returning from Get at all reaches ADD_FAILURE; an exception of an unrelated type passes the
// handler and is left for GoogleTest to report.
void ExpectModuleLoadFailed(ModuleBinding& binding) {
  try {
    binding.Get();
    ADD_FAILURE() << "no exception";
  } catch (const exceptions::error& failure) {
    EXPECT_EQ(failure.code(), 126);
    EXPECT_STREQ(failure.what(), "Module load failed.");
  }
}

TEST_F(ModuleBindingTest, EveryLoadFailureIsModuleLoadFailedAndLeavesTheBindingEmpty) {
  struct Case {
    const char* what;
    bool present;
    bool has_factory;
    FakeTelemetryLibrary::Factory factory;
  };
  // Breaks one stage of loading per row, with the stages before it working: finding the library,
  // finding its factory, calling it, and using what it returns.
  const Case cases[] = {
      {"library missing", false, true, FakeTelemetryLibrary::Factory::kAnswers},
      {"factory missing", true, false, FakeTelemetryLibrary::Factory::kAnswers},
      {"factory throws", true, true, FakeTelemetryLibrary::Factory::kThrows},
      {"factory answers nothing", true, true, FakeTelemetryLibrary::Factory::kAnswersNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    library.present = c.present;
    library.has_factory = c.has_factory;
    library.factory = c.factory;
    // An import and a binding of its own for each case, because the case before ended with a
    // successful load that could otherwise hide this failure.
    DelayedImport fresh_factory(event_manager::zorbel::kLibraryName,
                                event_manager::zorbel::detail::kCreateModuleSymbol);
    ModuleBinding binding(fresh_factory);
    ExpectModuleLoadFailed(binding);
    // Nothing was kept: once the library answers, the same binding loads it.
    library.present = library.has_factory = true;
    library.factory = FakeTelemetryLibrary::Factory::kAnswers;
    EXPECT_EQ(binding.Get(), library.module);
  }
  // By its full path beside the binary that holds the binding (this test), never by a search.
  EXPECT_EQ(library.requested_names.front(), (test::BinaryFolder() / "event_manager_zorbel.dll").u16string());
}

TEST_F(ModuleBindingTest, ConcurrentFirstCallsLoadOnce) {
  ModuleBinding binding(factory);
  constexpr int kThreads = 8;
  // Holds the threads until all eight have started, so that their first calls to Get overlap as
  // closely as possible.
  std::latch start(kThreads);
  std::vector<const event_manager::zorbel::IModule*> answers(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      answers[i] = binding.Get().get();
    });
  for (std::thread& thread : threads) thread.join();
  for (const auto* answer : answers) EXPECT_EQ(answer, library.module.get());
  EXPECT_EQ(library.factory_calls, 1);
  EXPECT_EQ(library.loads, 1);
}

TEST_F(ModuleBindingTest, OpenRefusesADebugBuildBeforeComparingAnyVersion) {
  const std::string module = ThisProgramLine();
  const std::string mismatch =
      "Debug - Release Mismatch.\n"
      "Release module " +
      module +
      "\n"
      " uses Debug module " +
      module;
  struct Case {
    std::int32_t configuration;
    bool refused;
  };
  // Of these values the odd ones are refused: 1 and 3 have the lowest bit set, 0 and 2 do not, so
  // 2 shows that being nonzero is not enough.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.configuration);
    library.module->build_configuration = c.configuration;
    library.module->version_queries = 0;
    ModuleBinding binding(factory);
    if (!c.refused) {
      EXPECT_EQ(binding.Open(), library.module);
      continue;
    }
    library.module->module_version = 4;  // would be refused too, but later
    try {
      binding.Open();
      ADD_FAILURE() << "no exception";
    } catch (const WrongIfcVersion& failure) {
      // A version mismatch throws the same type, so the exact text and the zero query count are
      // what prove that the configuration was checked first.
      EXPECT_EQ(std::string(failure.what()), mismatch);
    }
    EXPECT_EQ(library.module->version_queries, 0);
    // Back to the version the binding accepts, or the next case, configuration 2, would be refused
    // for its version.
    library.module->module_version = 5;
  }
}

TEST_F(ModuleBindingTest, OpenComparesTheVersionsInOrderAndStopsAtTheFirstMismatch) {
  const std::string module = ThisProgramLine();
  // The accepted versions are 1, 2 and 5. Row one has all three wrong and must report the base
  // alone; row two corrects the base, so 3 against 2 is reported although 4 is wrong too; row
  // three leaves 4 against 5. The last row checks that -5 is refused and keeps its sign in the
  // message.
  const struct {
    std::int32_t base, ifc, module_version;
    std::string message;
  } cases[] = {
      {0, 3, 4,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::InterfaceBase\n"
           "Version: 1\n" +
           module +
           "Implementation: class vtx::fakes::FakeZorbelModule\n"
           "Version: 0"},
      {1, 3, 4,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::ModuleInterfaceBase\n"
           "Version: 2\n" +
           module +
           "Implementation: class vtx::fakes::FakeZorbelModule\n"
           "Version: 3"},
      {1, 2, 4,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::event_manager::zorbel::IModule\n"
           "Version: 5\n" +
           module +
           "Implementation: class vtx::fakes::FakeZorbelModule\n"
           "Version: 4"},
      {1, 2, -5,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::event_manager::zorbel::IModule\n"
           "Version: 5\n" +
           module +
           "Implementation: class vtx::fakes::FakeZorbelModule\n"
           "Version: -5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base << "/" << c.ifc << "/" << c.module_version);
    library.module->base_version = c.base;
    library.module->ifc_version = c.ifc;
    library.module->module_version = c.module_version;
    ModuleBinding binding(factory);
    try {
      binding.Open();
      ADD_FAILURE() << "no exception";
    } catch (const WrongIfcVersion& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace vtx::gamification::detail
