#include "frame/lifetime_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "frame/tracker_registry.h"

namespace vtx::lifetime::impl {
namespace {

// Each test registry counts the exit callbacks it was asked to schedule; the test then plays the
// runtime and runs that many.
std::atomic<int> scheduled_callbacks{0};
void CountCallback(tracker_registry&) { ++scheduled_callbacks; }

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { scheduled_callbacks = 0; }

  void RunExitCallbacks() {
    for (int run = scheduled_callbacks.exchange(0); run > 0; --run) registry.destroy_trackers();
  }

  tracker_registry registry{&CountCallback};
  std::vector<std::string> destroyed;
};

class NamedTracker final : public lifetime_tracker {
 public:
  NamedTracker(std::uint32_t priority_value, std::string name_value, std::vector<std::string>& log,
               tracker_registry* register_late = nullptr)
      : lifetime_tracker(priority_value), name(std::move(name_value)), log_(log), register_late_(register_late) {}
  ~NamedTracker() override {
    log_.push_back(name);
    if (register_late_ != nullptr) register_late_->register_tracker(new NamedTracker(0, name + ".late", log_));
  }

  std::string name;

 private:
  std::vector<std::string>& log_;
  tracker_registry* register_late_;
};

TEST_F(RegistryTest, HigherPrioritiesFirstAndTheMostRecentAmongEquals) {
  registry.register_tracker(new NamedTracker(5, "a5", destroyed));
  registry.register_tracker(new NamedTracker(10, "b10", destroyed));
  registry.register_tracker(new NamedTracker(5, "c5", destroyed));
  registry.register_tracker(new NamedTracker(1, "d1", destroyed));
  registry.register_tracker(new NamedTracker(0xFFFFFFFF, "e-max", destroyed));  // compared unsigned
  registry.register_tracker(new NamedTracker(5, "f5", destroyed));
  EXPECT_EQ(scheduled_callbacks, 6);

  RunExitCallbacks();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"e-max", "b10", "f5", "c5", "a5", "d1"}));
  EXPECT_TRUE(registry.exit_started());
  EXPECT_EQ(registry.pop_highest(), nullptr);
  registry.destroy_trackers();  // a callback with nothing left to destroy does nothing
  EXPECT_EQ(destroyed.size(), 6u);
}

TEST_F(RegistryTest, TrackersRegisteredDuringExitAreCountedAndDestroyedInTheSameRun) {
  registry.register_tracker(new NamedTracker(1, "low", destroyed));
  registry.register_tracker(new NamedTracker(9, "high", destroyed, &registry));
  ASSERT_EQ(scheduled_callbacks, 2);

  scheduled_callbacks = 0;
  registry.destroy_trackers();  // the first callback: "high", then its late registration
  EXPECT_EQ(destroyed, (std::vector<std::string>{"high", "low"}));
  // The late tracker had priority 0, so "low" went first; it scheduled no callback of its own.
  EXPECT_EQ(scheduled_callbacks, 0);
  EXPECT_EQ(registry.late_registrations(), 0);
  registry.destroy_trackers();  // the second callback
  EXPECT_EQ(destroyed, (std::vector<std::string>{"high", "low", "high.late"}));
}

TEST_F(RegistryTest, ConcurrentRegistrationsWhilePoppingLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::atomic<int> destructions{0};
  class Counted final : public lifetime_tracker {
   public:
    Counted(std::uint32_t priority_value, std::atomic<int>& count) : lifetime_tracker(priority_value), count_(count) {}
    ~Counted() override { ++count_; }

   private:
    std::atomic<int>& count_;
  };

  std::latch start(kThreads + 1);
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t)
    pushers.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kPerThread; ++i)
        registry.register_tracker(
            new Counted((static_cast<unsigned>(t) * 7919u + static_cast<unsigned>(i) * 104729u) % 97, destructions));
    });
  start.arrive_and_wait();
  int popped = 0;
  while (popped < kThreads * kPerThread / 2) {
    if (lifetime_tracker* tracker = registry.pop_highest()) {
      delete tracker;
      ++popped;
    }
  }
  for (std::thread& pusher : pushers) pusher.join();
  while (lifetime_tracker* tracker = registry.pop_highest()) delete tracker;
  EXPECT_EQ(destructions, kThreads * kPerThread);
}

// lifetime_object

std::atomic<int> builds{0};
int BuildSeven() {
  ++builds;
  return 7;
}
int BuildSlowly() {
  ++builds;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 11;
}
int FailToBuild() {
  ++builds;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  throw std::runtime_error("no memory for the module");
}

class LifetimeObjectTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    builds = 0;
  }
};

template <class T>
void ExpectThrowsWithText(lifetime_object<T>& object, const char* text) {
  try {
    object.get_object_ptr();
    ADD_FAILURE() << "no exception, expected " << text;
  } catch (const std::exception& failure) {
    EXPECT_STREQ(failure.what(), text);
  }
}

TEST_F(LifetimeObjectTest, BuildsOnceThenDestroyedByItsTracker) {
  lifetime_object<int> object(registry, &BuildSeven);
  // not built
  EXPECT_EQ(object.start_event.load(), nullptr);
  EXPECT_EQ(object.object.load(), nullptr);
  EXPECT_EQ(object.ready.load(), nullptr);

  int* first = object.get_object_ptr();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, 7);
  EXPECT_EQ(object.get_object_ptr(), first);
  EXPECT_EQ(builds, 1);
  // ready
  EXPECT_NE(object.start_event.load(), nullptr);
  EXPECT_EQ(object.object.load(), first);
  EXPECT_EQ(object.ready.load(), &object.object);
  EXPECT_EQ(scheduled_callbacks, 1);  // the destroyer

  RunExitCallbacks();
  // destroyed
  EXPECT_EQ(object.start_event.load(), nullptr);
  EXPECT_EQ(object.object.load(), nullptr);
  EXPECT_EQ(object.ready.load(), &object.object);
  ExpectThrowsWithText(object, "vtx::lifetime::impl::lifetime_object::get_object_ptr: Object was already destroyed.");
  EXPECT_THROW(object.get_object_ptr(), std::logic_error);
  EXPECT_EQ(builds, 1);  // never rebuilt
}

TEST_F(LifetimeObjectTest, DestroyerRunsByPriorityAmongOtherTrackers) {
  lifetime_object<int> object(registry, &BuildSeven);
  registry.register_tracker(new NamedTracker(20000, "above", destroyed));
  object.get_object_ptr();
  registry.register_tracker(new NamedTracker(9999, "below", destroyed));

  registry.destroy_trackers();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"above"}));
  EXPECT_NE(object.object.load(), nullptr);
  registry.destroy_trackers();
  EXPECT_EQ(object.object.load(), nullptr);  // the destroyer, priority 10000
  EXPECT_EQ(destroyed, (std::vector<std::string>{"above"}));
  registry.destroy_trackers();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"above", "below"}));
}

TEST_F(LifetimeObjectTest, RacingFirstCallersBuildOneObjectAndAllReceiveIt) {
  lifetime_object<int> object(registry, &BuildSlowly);
  constexpr int kCallers = 16;
  std::vector<int*> answers(kCallers, nullptr);
  std::latch start(kCallers);
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < kCallers; ++i)
    callers.emplace_back([&, i] {
      start.arrive_and_wait();
      answers[i] = object.get_object_ptr();
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(builds, 1);
  for (int* answer : answers) EXPECT_EQ(answer, answers[0]);
  EXPECT_EQ(*answers[0], 11);
  EXPECT_EQ(scheduled_callbacks, 1);
  RunExitCallbacks();
}

TEST_F(LifetimeObjectTest, AFailedBuildReachesTheBuilderAndReleasesEveryWaiter) {
  lifetime_object<int> object(registry, &FailToBuild);
  constexpr int kCallers = 8;
  std::vector<std::string> messages(kCallers);
  std::latch start(kCallers);
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < kCallers; ++i)
    callers.emplace_back([&, i] {
      start.arrive_and_wait();
      try {
        object.get_object_ptr();
      } catch (const std::exception& failure) {
        messages[i] = failure.what();
      }
    });
  for (std::thread& caller : callers) caller.join();

  EXPECT_EQ(builds, 1);
  int builder = 0;
  for (const std::string& message : messages) {
    if (message == "no memory for the module") {
      ++builder;
    } else {
      EXPECT_EQ(message, kObjectNotBuilt);
    }
  }
  EXPECT_EQ(builder, 1);
  ExpectThrowsWithText(object, kObjectNotBuilt);  // later callers too, at once
  EXPECT_EQ(builds, 1);

  // The destroyer stayed registered and closes the event.
  EXPECT_EQ(scheduled_callbacks, 1);
  RunExitCallbacks();
  EXPECT_EQ(object.start_event.load(), nullptr);
}

class FailingEvents final : public platform::SyncPort {
 public:
  platform::Status CreateEventW(bool, bool, platform::EventHandle&) override { return platform::kErrorNotEnoughMemory; }
  platform::Status SetEvent(platform::EventHandle) override { return platform::kErrorInvalidHandle; }
  std::uint32_t WaitForSingleObject(platform::EventHandle, std::uint32_t) override { return platform::kWaitFailed; }
  platform::Status CloseHandle(platform::EventHandle) override { return platform::kErrorInvalidHandle; }
};

TEST_F(LifetimeObjectTest, AStartEventThatCannotBeCreatedLeavesTheObjectUnbuilt) {
  lifetime_object<int> object(registry, &BuildSeven);
  FailingEvents failing;
  {
    platform::ScopedBackends no_events(platform::Backends{nullptr, &failing});
    try {
      object.get_object_ptr();
      ADD_FAILURE() << "no exception";
    } catch (const exceptions::error& failure) {
      EXPECT_EQ(failure.code(), 8);
    }
  }
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(object.start_event.load(), nullptr);
  EXPECT_EQ(scheduled_callbacks, 0);
  EXPECT_EQ(*object.get_object_ptr(), 7);  // a later call builds
  RunExitCallbacks();
}

}  // namespace
}  // namespace vtx::lifetime::impl
