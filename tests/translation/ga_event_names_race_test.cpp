// The first translations of the process, on several threads at once, race for the process-wide
// event-name table: each must see the one complete table. A program of its own, so that nothing
// has built the table before.

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected_hit.h"
#include "fake_settings.h"
#include "host_event.h"
#include "platform/backends.h"
#include "small_installation.h"
#include "translation/ga_event_names.h"
#include "translation/ga_translator.h"

namespace vtx::event_manager::google_analytics {
namespace {

// All threads get their first hit at the same moment; both the texts and the address of the table
// are compared afterwards, so a second or half-filled table would show.
TEST(EventNames, FirstTranslationsOfManyThreadsAtOnceShareOneCompleteTable) {
  test::MachineBuilder builder;
  test::small_installation::AddRunningInstallation(
      builder, "[Common]\nGUID=1b4e28ba-2fa1-41d2-883f-0016d3cca427\nEdition=1\nCookie=k\n");
  const auto machine = builder.Load();
  platform::ScopedBackends machine_scope(machine->backends());
  test::FakeSettingsLibrary settings_library;
  // Set before the threads start, because they all read this one unguarded object.
  test::FakeSettings() = {1033, 0};
  platform::ScopedBackends settings_scope(platform::Backends{.modules = &settings_library});

  constexpr int kThreads = 16;
  std::vector<std::shared_ptr<GaTranslator>> translators;
  // Made up front, so that the threads have only Translate left to do once they are released.
  for (int t = 0; t < kThreads; ++t) translators.push_back(std::make_shared<GaTranslator>());
  const std::int32_t ids[] = {4, 7, 13, 14, 15};
  const char* const names[] = {"ScanScheduled", "DatashredderExec", "ClientUpdate", "InstallTrigger", "Remove"};

  std::vector<std::string> hits(kThreads);
  std::vector<const void*> tables(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // The five ids are dealt out in turn: thread 7 takes index 2, id 13, and expects
      // "ClientUpdate".
      const auto event = std::make_shared<host::HostEvent>(host::HostEventData{1, {1, 1, ids[t % 5]}, u"race", 0, {}});
      // Holds each thread until all sixteen have arrived.
      start.arrive_and_wait();
      // Each thread writes only its own element, so the vectors need no lock; they are read after
      // the joins.
      hits[t] = translators[t]->Translate(event, "UA-1-1");
      tables[t] = &EventNames();
    });
  for (std::thread& thread : threads) thread.join();

  for (std::size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(hits[t], (test::ExpectedHit{.tid = "UA-1-1",
                                          .cid = "1b4e28ba-2fa1-41d2-883f-0016d3cca427",
                                          .ul = "en-US",
                                          .ea = names[t % 5],
                                          .an = "Free",
                                          .av = "10.3.2700",
                                          .aiid = "k"}
                            .Text()))
        << t;
    // Equal addresses prove one shared table, which equal texts alone would not.
    EXPECT_EQ(tables[t], tables[0]);
  }
  EXPECT_EQ(EventNames().size(), 5u);
}

}  // namespace
}  // namespace vtx::event_manager::google_analytics
