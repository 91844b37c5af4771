#include "translation/zorbel_translator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <gamification/exceptions.h>

#include "host_event.h"
#include "support/fake_telemetry_library.h"
#include "support/exception_message.h"
#include "support/program_line.h"

namespace vtx::gamification {
namespace {

using event_manager::EventKind;
using event_manager::IEvent;
using event_manager::TranslationResult;
using fakes::FakeTelemetryLibrary;
using fakes::FakeZorbelEvent;

// A host event that counts the kind queries and can report other versions.
class ProbeEvent final : public host::HostEvent {
 public:
  explicit ProbeEvent(EventKind kind, std::int32_t base_version = 1, std::int32_t ifc_version = 2)
      : HostEvent(host::HostEventData{7, kind, u"test", 0, {}}),
        base_version_(base_version),
        ifc_version_(ifc_version) {}

  std::int32_t GetBaseIfcVersion() const override { return base_version_; }
  std::int32_t GetIfcVersion() const override { return ifc_version_; }
  EventKind GetKind() const override {
    ++kind_queries;
    return HostEvent::GetKind();
  }

  mutable std::atomic<int> kind_queries{0};

 private:
  std::int32_t base_version_;
  std::int32_t ifc_version_;
};

class ZorbelTranslatorTest : public ::testing::Test {
 protected:
  TranslationResult Translate(const std::shared_ptr<IEvent>& event) { return translator.Translate(event); }
  TranslationResult Translate(EventKind kind) { return Translate(std::make_shared<ProbeEvent>(kind)); }

  FakeTelemetryLibrary library;
  platform::ScopedBackends scope{platform::Backends{&library, nullptr}};
  detail::DelayedImport factory{event_manager::zorbel::kLibraryName,
                                event_manager::zorbel::detail::kCreateModuleSymbol};
  ZorbelTranslator translator{factory};
};

using test::MessageOf;

TEST_F(ZorbelTranslatorTest, KnownIdsBecomeTheirPathsAndOtherEventsNeverReachTheLibrary) {
  struct Case {
    EventKind kind;
    std::vector<std::int32_t> path;  // empty: not translated
  };
  const Case cases[] = {
      {{1, 1, 4}, {1, 1, 4}}, {{1, 1, 7}, {1, 1, 7}}, {{1, 1, 13}, {1, 3}}, {{1, 1, 14}, {1, 4}}, {{1, 1, 15}, {1, 5}},
      {{1, 1, 19}, {1, 10}},  {{1, 1, 5}, {}},        {{1, 1, 0}, {}},      {{1, 1, -4}, {}},     {{2, 1, 4}, {}},
      {{1, 0, 4}, {}},        {{1, 2, 19}, {}},       {{0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind.group << "/" << c.kind.subgroup << "/" << c.kind.id);
    const int loads_before = library.loads;
    const std::uint64_t made_before = library.module->events_made;
    const auto event = std::make_shared<ProbeEvent>(c.kind);
    const TranslationResult result = Translate(event);
    if (c.path.empty()) {
      EXPECT_EQ(result.status, -1);
      EXPECT_EQ(result.event, nullptr);
      EXPECT_EQ(library.loads, loads_before);
      EXPECT_EQ(library.module->events_made, made_before);
      continue;
    }
    EXPECT_EQ(result.status, 1);
    const auto* made = dynamic_cast<const FakeZorbelEvent*>(result.event.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->path, c.path);
    EXPECT_EQ(made->origin, (zorbel_client::EventOrigin{c.kind.group, c.kind.subgroup, c.kind.id, 7}));
  }
}

TEST_F(ZorbelTranslatorTest, EveryTranslationAsksTheFactoryAgainButLoadsTheLibraryOnce) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Translate({1, 1, 4}).status, 1);
  EXPECT_EQ(library.factory_calls, 3);
  EXPECT_EQ(library.loads, 1);
  EXPECT_EQ(library.module.use_count(), 1);  // no binding holds on to the module object
}

// The module line of this program, which holds the translator, the fakes and the host events:
// every library a message names here.
std::string ThisProgramLine() { return test::ProgramModuleLine("zorbel_translator_test"); }

TEST_F(ZorbelTranslatorTest, HostEventOfAnotherVersionThrowsBeforeItsKindIsRead) {
  const std::string module = ThisProgramLine();
  const struct {
    std::int32_t base, ifc;
    std::string message;
  } cases[] = {
      {1, 3,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::event_manager::IEvent\n"
           "Version: 2\n" +
           module +
           "Implementation: class vtx::gamification::(anonymous namespace)::ProbeEvent\n"
           "Version: 3"},
      {1, 1,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::event_manager::IEvent\n"
           "Version: 2\n" +
           module +
           "Implementation: class vtx::gamification::(anonymous namespace)::ProbeEvent\n"
           "Version: 1"},
      {2, 1,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::InterfaceBase\n"
           "Version: 1\n" +
           module +
           "Implementation: class vtx::gamification::(anonymous namespace)::ProbeEvent\n"
           "Version: 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base << "/" << c.ifc);
    const auto event = std::make_shared<ProbeEvent>(EventKind{1, 1, 4}, c.base, c.ifc);
    EXPECT_EQ(MessageOf<WrongIfcVersion>([&] { Translate(event); }), c.message);
    EXPECT_EQ(event->kind_queries, 0);
  }
  EXPECT_EQ(library.loads, 0);
}

TEST_F(ZorbelTranslatorTest, TelemetryEventOfAnotherVersionIsRefusedAndReleased) {
  const std::string module = ThisProgramLine();
  const struct {
    std::int32_t base, ifc;
    std::string message;
  } cases[] = {
      {2, 1,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::InterfaceBase\n"
           "Version: 1\n" +
           module +
           "Implementation: class vtx::fakes::FakeZorbelEvent\n"
           "Version: 2"},
      {1, 0,
       "Wrong interface version implemented.\n" + module +
           "Interface: class vtx::zorbel_client::IZorbelEvent\n"
           "Version: 1\n" +
           module +
           "Implementation: class vtx::fakes::FakeZorbelEvent\n"
           "Version: 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base << "/" << c.ifc);
    const std::uint64_t made_before = library.module->events_made;
    std::weak_ptr<FakeZorbelEvent> made;
    library.module->create = [&](const std::shared_ptr<IEvent>&, std::vector<std::int32_t> path) {
      auto event = std::make_shared<FakeZorbelEvent>(std::move(path), zorbel_client::EventOrigin{});
      event->base_version = c.base;
      event->ifc_version = c.ifc;
      made = event;
      return event;
    };
    const std::string message = MessageOf<WrongIfcVersion>([&] { Translate({1, 1, 19}); });
    ASSERT_EQ(library.module->events_made, made_before + 1);
    EXPECT_TRUE(made.expired());
    EXPECT_EQ(message, c.message);
  }
  EXPECT_EQ(library.module.use_count(), 1);
}

TEST_F(ZorbelTranslatorTest, ExceptionsOfTheLibraryPassUnchangedAndAnEmptyAnswerIsAnError) {
  struct LibraryFailure {
    int detail;
  };
  library.module->create = [](const std::shared_ptr<IEvent>&,
                              std::vector<std::int32_t>) -> std::shared_ptr<zorbel_client::IZorbelEvent> {
    throw LibraryFailure{42};
  };
  try {
    Translate({1, 1, 4});
    ADD_FAILURE() << "no exception";
  } catch (const LibraryFailure& failure) {
    EXPECT_EQ(failure.detail, 42);
  }
  EXPECT_EQ(library.module.use_count(), 1);  // the binding was dropped on the way out

  library.module->create = [](const std::shared_ptr<IEvent>&, std::vector<std::int32_t>) { return nullptr; };
  EXPECT_EQ(MessageOf<exceptions::error>([&] { Translate({1, 1, 4}); }), "The telemetry library made no event.");
}

TEST_F(ZorbelTranslatorTest, WithoutTheLibraryOnlyTranslatableEventsFail) {
  library.present = false;
  EXPECT_EQ(Translate({1, 1, 5}).status, -1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      Translate({1, 1, 4});
      ADD_FAILURE() << "no exception";
    } catch (const exceptions::error& failure) {
      EXPECT_EQ(failure.code(), 126);
      EXPECT_STREQ(failure.what(), "Module load failed.");
    }
  }
  EXPECT_EQ(Translate({2, 1, 4}).status, -1);
  EXPECT_EQ(library.loads, 2);
}

TEST_F(ZorbelTranslatorTest, NullEventIsABrokenPrecondition) {
  try {
    Translate(std::shared_ptr<IEvent>());
    ADD_FAILURE() << "no exception";
  } catch (const exceptions::fatal& failure) {
    EXPECT_EQ(failure.code(), 87);
  }
}

}  // namespace
}  // namespace vtx::gamification
