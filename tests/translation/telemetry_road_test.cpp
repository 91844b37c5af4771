// The telemetry road across real libraries: this program as the host, the real module loaded by
// its file name, and the real telemetry library that the module loads by its own. Tests named
// Variant.* need the telemetry library to misbehave (its setting, see
// stand_ins/event_manager_zorbel/variant.h) and skip without it; CTest runs each in a process of
// its own with the setting made. ColdStart.* needs a process in which nothing has loaded the
// telemetry library yet: CTest runs it alone, and anywhere else it fails rather than skip.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <gamification/exceptions.h>
#include <gamification/exports.h>

#include "host_event.h"
#include "frame/version_check.h"
#include "platform/loaded_library.h"
#include "support/real_module.h"
#include "sibling/zorbel_module.h"
#include "support/exception_message.h"

namespace vtx {
namespace {

using event_manager::EventKind;
using event_manager::EventParameter;
using event_manager::IEvent;
using event_manager::TranslationResult;

#if defined(_WIN32)
constexpr char kTelemetryLibraryFile[] = "event_manager_zorbel.dll";
#else
constexpr char kTelemetryLibraryFile[] = "libevent_manager_zorbel.so";
#endif
constexpr char kVariantSetting[] = "EVENT_MANAGER_ZORBEL_VARIANT";

// The telemetry library's file as the system will name it: beside this program, like the module.
std::string TelemetryLibraryPath() {
  const std::string program = ifc::ModuleFileName(nullptr);
  return program.substr(0, program.find_last_of("/\\") + 1) + kTelemetryLibraryFile;
}

bool TelemetryLibraryIsLoaded() {
#if defined(_WIN32)
  return ::GetModuleHandleA(kTelemetryLibraryFile) != nullptr;
#else
  void* library = ::dlopen(TelemetryLibraryPath().c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (library != nullptr) ::dlclose(library);
  return library != nullptr;
#endif
}

const test::RealModule& Module() { return test::LoadedModule(); }

std::shared_ptr<event_manager::zorbel::IEventTranslator> NewTranslator() {
  if (Module().create == nullptr) return nullptr;
  return Module().create()->CreateZorbelTranslator();
}

// The module object of the telemetry library the module loaded (loading it again only counts a
// reference), for its counters.
std::shared_ptr<event_manager::zorbel::IModule> TelemetryModule() {
  static platform::LoadedLibrary library;
  platform::Status status = platform::kErrorSuccess;
  if (!library) library = platform::LoadLibraryByName(event_manager::zorbel::kLibraryName, status);
  auto create = reinterpret_cast<event_manager::zorbel::detail::CreateModuleFunction>(
      platform::FindSymbol(library, event_manager::zorbel::detail::kCreateModuleSymbol, status));
  return create != nullptr ? create() : nullptr;
}

std::shared_ptr<IEvent> Event(EventKind kind, event_manager::EventParameters parameters = {},
                              std::uint64_t sequence_number = 1) {
  return std::make_shared<host::HostEvent>(
      host::HostEventData{sequence_number, kind, u"telemetry_road_test", 0, std::move(parameters)});
}

// A host event that reports another interface version and counts the kind queries.
class OtherVersionEvent final : public host::HostEvent {
 public:
  OtherVersionEvent() : HostEvent(host::HostEventData{1, {1, 1, 4}, u"test", 0, {}}) {}
  std::int32_t GetIfcVersion() const override { return 1; }
  EventKind GetKind() const override {
    ++kind_queries;
    return HostEvent::GetKind();
  }
  mutable std::atomic<int> kind_queries{0};
};

using test::MessageOf;

// Skips unless the telemetry library runs with `setting`.
#define REQUIRE_VARIANT(setting)                                       \
  do {                                                                 \
    const char* current = std::getenv(kVariantSetting);                \
    if (current == nullptr || std::string(current) != (setting))       \
      GTEST_SKIP() << "needs " << kVariantSetting << "=" << (setting); \
  } while (false)

TEST(ColdStart, UntranslatableEventsNeverLoadTheTelemetryLibrary) {
  ASSERT_FALSE(TelemetryLibraryIsLoaded())
      << "the telemetry library was loaded before this test: run ColdStart.* in a process of its own "
         "(--gtest_filter=ColdStart.*)";
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  for (const EventKind kind : {EventKind{1, 1, 5}, EventKind{2, 1, 4}, EventKind{1, 0, 19}, EventKind{1, 1, 8}})
    EXPECT_EQ(translator->Translate(Event(kind)).status, -1);
  EXPECT_FALSE(TelemetryLibraryIsLoaded());
  if (std::getenv(kVariantSetting) != nullptr) return;
  EXPECT_EQ(translator->Translate(Event({1, 1, 4})).status, 1);
  EXPECT_TRUE(TelemetryLibraryIsLoaded());
}

TEST(TelemetryRoad, EachCallOfTheModuleMakesANewTranslatorOfThisModule) {
  const auto first = NewTranslator();
  const auto second = NewTranslator();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetBaseIfcVersion(), 1);
  EXPECT_EQ(first->GetIfcVersion(), 2);
  EXPECT_EQ(ifc::ModuleFileName(first->GetModuleAddress()), Module().file_name);
}

TEST(TelemetryRoad, KnownIdsReachTheTelemetryLibraryWithTheirPaths) {
  if (std::getenv(kVariantSetting) != nullptr) GTEST_SKIP() << "needs the well-behaved telemetry library";
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  const event_manager::EventParameters parameters{
      {u"new", {EventParameter::kText, u"2.1 \u00e9", 0}},
      {u"previous", {EventParameter::kNumber, {}, -5}},
      {u"odd", {3, u"x", 9}},
  };
  struct Case {
    std::int32_t id;
    std::vector<std::int32_t> path;
  };
  for (const Case& c : {Case{4, {1, 1, 4}}, Case{19, {1, 10}}}) {
    SCOPED_TRACE(c.id);
    const TranslationResult result =
        translator->Translate(Event({1, 1, c.id}, parameters, static_cast<std::uint64_t>(40 + c.id)));
    ASSERT_EQ(result.status, 1);
    ASSERT_TRUE(result.event);
    EXPECT_EQ(result.event->GetPath(), c.path);
    EXPECT_EQ(result.event->GetOrigin(),
              (zorbel_client::EventOrigin{1, 1, c.id, static_cast<std::uint64_t>(40 + c.id)}));
    const zorbel_client::EventFields expected_fields{
        {u"new", {1, u"2.1 \u00e9", 0}}, {u"previous", {2, {}, -5}}, {u"odd", {3, u"x", 9}}};
    EXPECT_EQ(result.event->GetFields(), expected_fields);
    EXPECT_EQ(ifc::ModuleFileName(result.event->GetModuleAddress()), TelemetryLibraryPath());
  }
  EXPECT_EQ(translator->Translate(Event({1, 1, 5}, parameters)).status, -1);
}

TEST(TelemetryRoad, HostEventOfAnotherVersionThrowsBeforeItsKindIsRead) {
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  const auto event = std::make_shared<OtherVersionEvent>();
  const std::shared_ptr<IEvent> host_event = event;
  EXPECT_EQ(MessageOf<WrongIfcVersion>([&] { translator->Translate(host_event); }),
            "Wrong interface version implemented.\n"
            "Module: " +
                Module().file_name +
                "\n"
                "Interface: class vtx::event_manager::IEvent\n"
                "Version: 2\n"
                "Module: " +
                ifc::ModuleFileName(nullptr) +
                "\n"
                "Implementation: class vtx::(anonymous namespace)::OtherVersionEvent\n"
                "Version: 1");
  EXPECT_EQ(event->kind_queries, 0);
}

TEST(TelemetryRoad, ManyThreadsTranslateAtOnceOnOneTranslatorAndOnSeveral) {
  if (std::getenv(kVariantSetting) != nullptr) GTEST_SKIP() << "needs the well-behaved telemetry library";
  const std::map<std::int32_t, std::vector<std::int32_t>> paths{{4, {1, 1, 4}}, {7, {1, 1, 7}}, {13, {1, 3}},
                                                                {14, {1, 4}},   {15, {1, 5}},   {19, {1, 10}}};
  const std::int32_t ids[] = {4, 7, 13, 14, 15, 19, 5};
  constexpr int kThreads = 8;
  constexpr int kEventsPerThread = 200;
  const auto shared_translator = NewTranslator();
  ASSERT_TRUE(shared_translator);
  const std::uint64_t alive_before = TelemetryModule()->GetEventsAlive();

  std::atomic<int> wrong{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Odd threads have a translator each, even ones share one.
      const auto translator = t % 2 == 0 ? shared_translator : NewTranslator();
      std::vector<TranslationResult> kept;  // results outlive their translations
      start.arrive_and_wait();
      for (int i = 0; i < kEventsPerThread; ++i) {
        const std::int32_t id = ids[static_cast<std::size_t>(t + i) % std::size(ids)];
        const std::u16string name = u"event " + std::u16string(1, static_cast<char16_t>(u'A' + t));
        const event_manager::EventParameters parameters{{u"thread", {EventParameter::kNumber, {}, t}},
                                                        {u"index", {EventParameter::kNumber, {}, i}},
                                                        {u"name", {EventParameter::kText, name, 0}}};
        const std::uint64_t sequence = static_cast<std::uint64_t>(t) * 1000 + static_cast<std::uint64_t>(i);
        TranslationResult result = translator->Translate(Event({1, 1, id}, parameters, sequence));
        const auto path = paths.find(id);
        const bool right = path == paths.end()
                               ? result.status == -1 && !result.event
                               : result.status == 1 && result.event && result.event->GetPath() == path->second &&
                                     result.event->GetOrigin() == zorbel_client::EventOrigin{1, 1, id, sequence} &&
                                     result.event->GetFields() == zorbel_client::EventFields{{u"index", {2, {}, i}},
                                                                                             {u"name", {1, name, 0}},
                                                                                             {u"thread", {2, {}, t}}};
        if (!right) ++wrong;
        kept.push_back(std::move(result));
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(TelemetryModule()->GetEventsAlive(), alive_before);
}

// A binding of its own for every translatable event, so the library's factory is asked once per
// such event, and never for an event the translator answers without the library; the object it
// answers is the same every time.
TEST(TelemetryRoad, EveryTranslatableEventAsksTheFactoryOnceAndNoOtherEventDoes) {
  if (std::getenv(kVariantSetting) != nullptr) GTEST_SKIP() << "needs the well-behaved telemetry library";
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  const auto library = TelemetryModule();
  ASSERT_TRUE(library);
  EXPECT_EQ(TelemetryModule().get(), library.get());
  ASSERT_EQ(translator->Translate(Event({1, 1, 4})).status, 1);  // the library loaded by now
  const std::uint64_t before = library->GetFactoryCalls();
  const struct {
    EventKind kind;
    std::int32_t status;
  } events[] = {{{1, 1, 4}, 1}, {{1, 1, 5}, -1}, {{1, 1, 19}, 1}, {{2, 1, 4}, -1}, {{1, 2, 13}, -1}, {{1, 1, 13}, 1}};
  for (const auto& event : events) EXPECT_EQ(translator->Translate(Event(event.kind)).status, event.status);
  EXPECT_EQ(library->GetFactoryCalls(), before + 3);
}

TEST(Variant, DebugLibraryIsRefusedBeforeAnyVersionIsCompared) {
  REQUIRE_VARIANT("build-configuration=1,module-version=4");
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  EXPECT_EQ(MessageOf<WrongIfcVersion>([&] {
              translator->Translate(Event({1, 1, 4}));
            }),
            "Debug - Release Mismatch.\n"
            "Release module Module: " +
                Module().file_name +
                "\n"
                "\n"
                " uses Debug module Module: " +
                TelemetryLibraryPath() + "\n");
}

TEST(Variant, ModuleOfVersion4IsRefusedForEveryTranslatableEvent) {
  REQUIRE_VARIANT("module-version=4");
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  const std::string expected =
      "Wrong interface version implemented.\n"
      "Module: " +
      Module().file_name +
      "\n"
      "Interface: class vtx::event_manager::zorbel::IModule\n"
      "Version: 5\n"
      "Module: " +
      TelemetryLibraryPath() +
      "\n"
      "Implementation: class vtx::event_manager::zorbel::detail::ZorbelModule\n"
      "Version: 4";
  EXPECT_EQ(MessageOf<WrongIfcVersion>([&] { translator->Translate(Event({1, 1, 4})); }), expected);
  EXPECT_EQ(MessageOf<WrongIfcVersion>([&] { translator->Translate(Event({1, 1, 19})); }), expected);
  EXPECT_EQ(translator->Translate(Event({1, 1, 5})).status, -1);
}

TEST(Variant, TelemetryEventOfAnotherVersionIsRefusedAndReleased) {
  REQUIRE_VARIANT("event-version=2");
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  const std::string message = MessageOf<WrongIfcVersion>([&] { translator->Translate(Event({1, 1, 13})); });
  EXPECT_NE(
      message.find("Interface: class vtx::zorbel_client::IZorbelEvent\nVersion: 1\nModule: " + TelemetryLibraryPath() +
                   "\nImplementation: class vtx::zorbel_client::detail::ZorbelEvent\n"
                   "Version: 2"),
      std::string::npos)
      << message;
  const auto library = TelemetryModule();
  EXPECT_EQ(library->GetEventsMade(), 1u);
  EXPECT_EQ(library->GetEventsAlive(), 0u);
}

TEST(Variant, ExceptionsOfCreateZorbelEventReachTheHostUnchanged) {
  REQUIRE_VARIANT("create-event=throw");
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  try {
    translator->Translate(Event({1, 1, 14}));
    ADD_FAILURE() << "no exception";
  } catch (const exceptions::error& failure) {
    EXPECT_EQ(failure.code(), 1359);
    EXPECT_STREQ(failure.what(), "The telemetry client refused the event.");
  }
}

TEST(Variant, FailingFactoryIsAModuleLoadFailure) {
  REQUIRE_VARIANT("factory=throw");
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      translator->Translate(Event({1, 1, 15}));
      ADD_FAILURE() << "no exception";
    } catch (const exceptions::error& failure) {
      EXPECT_EQ(failure.code(), 126);
      EXPECT_STREQ(failure.what(), "Module load failed.");
    }
  }
  EXPECT_EQ(translator->Translate(Event({1, 1, 5})).status, -1);
}

TEST(Variant, NoEventFromTheTelemetryLibraryIsAnError) {
  REQUIRE_VARIANT("create-event=null");
  const auto translator = NewTranslator();
  ASSERT_TRUE(translator);
  EXPECT_EQ(MessageOf<exceptions::error>([&] {
              translator->Translate(Event({1, 1, 7}));
            }),
            "The telemetry library made no event.");
}

}  // namespace
}  // namespace vtx
