// The entry points inside this program: their answers while the module object lives, and after
// the library's exit processing destroyed it.

#include <gtest/gtest.h>

#include <stdexcept>

#include <gamification/exports.h>

#include "frame/tracker_registry.h"

namespace vtx::gamification::detail {
namespace {

template <class Call>
void ExpectDestroyed(Call call) {
  try {
    call();
    ADD_FAILURE() << "no exception";
  } catch (const std::logic_error& failure) {
    EXPECT_STREQ(failure.what(), "vtx::lifetime::impl::lifetime_object::get_object_ptr: Object was already destroyed.");
  }
}

TEST(EntryPoints, ServeOneObjectUntilExitProcessingAndRefuseAfterIt) {
  IModule* raw = CreateGamificationModuleRaw();
  ASSERT_NE(raw, nullptr);
  {
    std::shared_ptr<IModule> first = CreateModule();
    EXPECT_EQ(first.get(), raw);
    EXPECT_EQ(first.use_count(), 2);  // the library's and ours
    std::shared_ptr<IModule> second = CreateModule();
    EXPECT_EQ(second.get(), raw);
    EXPECT_EQ(first.use_count(), 3);
    EXPECT_EQ(CreateGamificationModuleRaw(), raw);
    EXPECT_EQ(first.use_count(), 3);
  }
  // Every host pointer dropped: the library still holds the object.
  EXPECT_EQ(raw->GetIfcVersion(), 2);
  EXPECT_EQ(raw->GetModuleIfcVersion(), 1);

  // What the runtime does when the library detaches.
  lifetime::impl::library_trackers.destroy_trackers();

  ExpectDestroyed([] { (void)CreateModule(); });
  ExpectDestroyed([] { (void)CreateGamificationModuleRaw(); });
}

}  // namespace
}  // namespace vtx::gamification::detail
