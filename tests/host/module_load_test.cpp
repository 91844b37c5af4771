// The real module, loaded by its file name at run time as the product's host loads it, with both
// factories found by their exported names. Each test loads the library afresh and unloads it at
// its end, so a test's first call is the first call of a fresh load.

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gamification/exceptions.h>
#include <gamification/exports.h>

#include "frame/version_check.h"
#include "platform/backends.h"
#include "platform/loaded_library.h"

namespace vtx {
namespace {

#if defined(_WIN32)
constexpr char kModuleFileSuffix[] = "\\gamification.dll";
constexpr char kTestProgramSuffix[] = "\\module_load_test.exe";
#else
constexpr char kModuleFileSuffix[] = "/libgamification.so";
constexpr char kTestProgramSuffix[] = "/module_load_test";
#endif

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class LoadedModule : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Status status = platform::kErrorSuccess;
    library = platform::LoadLibraryByName(u"gamification.dll", status);
    ASSERT_TRUE(library) << "status " << status;
    create_module = reinterpret_cast<gamification::detail::CreateModuleFunction>(
        platform::FindSymbol(library, "_ZN3vtx12gamification6detail12CreateModuleEv", status));
    ASSERT_NE(create_module, nullptr) << "status " << status;
    create_module_raw = reinterpret_cast<gamification::detail::CreateModuleRawFunction>(
        platform::FindSymbol(library, "CreateGamificationModuleRaw", status));
    ASSERT_NE(create_module_raw, nullptr) << "status " << status;
  }

  // The file name the system gives for the loaded library's handle.
  std::string LoadedFileName() const {
    char buffer[4096];
    std::uint32_t length = 0;
    EXPECT_EQ(platform::Current().modules->GetModuleFileNameA(library.get(), buffer, sizeof buffer, length),
              platform::kErrorSuccess);
    return std::string(buffer, length);
  }

  platform::LoadedLibrary library;
  gamification::detail::CreateModuleFunction create_module = nullptr;
  gamification::detail::CreateModuleRawFunction create_module_raw = nullptr;
};

TEST_F(LoadedModule, BothFactoriesAnswerOneObjectAndOnlyCreateModuleShares) {
  std::shared_ptr<gamification::IModule> first = create_module();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.use_count(), 2);
  EXPECT_EQ(create_module_raw(), first.get());
  EXPECT_EQ(first.use_count(), 2);
  std::shared_ptr<gamification::IModule> second = create_module();
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(first.use_count(), 3);
  second.reset();
  first.reset();
  // The library keeps the object after the host dropped its pointers.
  EXPECT_EQ(create_module_raw()->GetIfcVersion(), 2);
}

TEST_F(LoadedModule, RacingFirstCallsOfAFreshLoadReceiveOneObject) {
  constexpr int kCallers = 16;
  std::vector<gamification::IModule*> answers(kCallers, nullptr);
  std::latch start(kCallers);
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < kCallers; ++i)
    callers.emplace_back([&, i] {
      start.arrive_and_wait();
      if (i % 2 == 0) {
        answers[i] = create_module_raw();
      } else {
        answers[i] = create_module().get();  // the shared pointer goes at once
      }
    });
  for (std::thread& caller : callers) caller.join();
  ASSERT_NE(answers[0], nullptr);
  for (gamification::IModule* answer : answers) EXPECT_EQ(answer, answers[0]);
  EXPECT_EQ(create_module().use_count(), 2);  // no stray references from the race
}

TEST_F(LoadedModule, ModuleObjectAnswersItsVersionsAndIdentity) {
  std::shared_ptr<gamification::IModule> module = create_module();
  EXPECT_EQ(module->GetBaseIfcVersion(), 1);
  EXPECT_EQ(module->GetIfcVersion(), 2);
  EXPECT_EQ(module->GetBuildConfiguration(), 2);
  EXPECT_EQ(module->GetModuleIfcVersion(), 1);
  const std::string file_name = LoadedFileName();
  EXPECT_TRUE(EndsWith(file_name, kModuleFileSuffix)) << file_name;
  EXPECT_EQ(ifc::ModuleFileName(module->GetModuleAddress()), file_name);

  // The module's exceptions reach the host as the classes the host knows.
  EXPECT_THROW(module->CreateGaTranslator(), exceptions::error);
}

TEST_F(LoadedModule, MessagesCarryTheRealFileNames) {
  std::shared_ptr<gamification::IModule> module = create_module();
  const std::string module_line = "Module: " + LoadedFileName() + "\n";
  const std::string this_program = ifc::ModuleFileName(nullptr);
  EXPECT_TRUE(EndsWith(this_program, kTestProgramSuffix)) << this_program;

  EXPECT_EQ(ifc::VersionMessage(*module, typeid(gamification::IModule), 1, 9),
            "Wrong interface version implemented.\n"
            "Module: " +
                this_program +
                "\n"
                "Interface: class vtx::gamification::IModule\n"
                "Version: 1\n" +
                module_line +
                "Implementation: class vtx::gamification::detail::ThisModule\n"
                "Version: 9");
  const std::string mismatch = ifc::BuildConfigurationMessage(*module);
  EXPECT_TRUE(EndsWith(mismatch, " uses Debug module " + module_line)) << mismatch;
}

class Anonymous final : public InterfaceBase {
 public:
  std::int32_t GetBaseIfcVersion() const override { return 1; }
  const void* GetModuleAddress() const override { return nullptr; }
};

TEST_F(LoadedModule, NullModuleAddressIsReportedWithThisLibrarysOwnName) {
  const std::string message = ifc::VersionMessage(Anonymous(), typeid(InterfaceBase), 1, 2);
  const std::string own_line = "Module: " + ifc::ModuleFileName(nullptr) + "\n";
  EXPECT_TRUE(EndsWith(own_line, std::string(kTestProgramSuffix) + "\n")) << own_line;
  EXPECT_NE(message.find("Version: 1\n" + own_line + "Implementation: "), std::string::npos) << message;
}

}  // namespace
}  // namespace vtx
