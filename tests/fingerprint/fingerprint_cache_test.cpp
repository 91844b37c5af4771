// A program of its own: the process-wide cache must start empty.
#include "fingerprint/hardware_fingerprint.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fingerprint/fingerprint_explanation.h"
#include "hardware_fixtures.h"
#include "machine_builder.h"
#include "platform/backends.h"

namespace vtx::fingerprint {
namespace {

std::unique_ptr<platform::emulated::EmulatedMachine> DriverOnlyMachine(test::MachineBuilder& builder, bool reply) {
  test::WriteText(builder.folder() / "system.txt", "WindowsVersion=6.1.7601\n");
  test::WriteText(builder.folder() / "identity-driver/service.txt", reply ? "" : "Probe=31\n");
  test::Bytes table = test::FullTable();
  test::Bytes answer(12 + 31 + table.size(), 0);
  test::Put32(answer, 0, static_cast<std::uint32_t>(answer.size()));
  test::Put32(answer, 4, 31);
  test::Put32(answer, 8, static_cast<std::uint32_t>(table.size()));
  answer[18] = 2;
  answer[19] = 8;
  std::copy(table.begin(), table.end(), answer.begin() + 43);
  test::WriteBytes(builder.folder() / "identity-driver/reply.bin", answer);
  return builder.Load();
}

TEST(HardwareFingerprint, CachesOnlyAResultWithInputAndManyThreadsGetOneComputation) {
  // No input at all: 32 zero bytes, nothing cached; the driver is asked again on the next call.
  test::MachineBuilder empty_builder;
  const auto empty = DriverOnlyMachine(empty_builder, false);
  {
    platform::ScopedBackends scope(empty->backends());
    HardwareFingerprint parts;
    parts.fill(0xAA);
    Md5Digest combined{};
    EXPECT_EQ(GetHardwareFingerprint(&combined, &parts), 0u);
    EXPECT_EQ(HexText(parts), std::string(64, '0'));
    EXPECT_EQ(HexText(combined), "70BC8F4B72A86921468BF8E8441DCE51");
    EXPECT_EQ(GetHardwareFingerprint(nullptr, nullptr), 0u);
    EXPECT_EQ(empty->identity_driver_starts(), 2) << "nothing was cached, so the second call asked again";
  }

  // Sixteen threads at once: one computation (one start of the driver's service), one result.
  test::MachineBuilder builder;
  const auto machine = DriverOnlyMachine(builder, true);
  {
    platform::ScopedBackends scope(machine->backends());
    std::vector<HardwareFingerprint> results(16);
    std::vector<std::thread> threads;
    for (auto& result : results) threads.emplace_back([&result] { GetHardwareFingerprint(nullptr, &result); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(machine->identity_driver_starts(), 1);
    for (const auto& result : results)
      EXPECT_EQ(HexText(result),
                "00000000000000000000000000000000"
                "0198F79616917B635D873E896C20A1C6");
    // The support view computes afresh and agrees; it leaves the cache alone.
    const FingerprintExplanation explanation = ExplainHardwareFingerprint();
    EXPECT_EQ(explanation.fingerprint, HexText(results[0]));
    Md5Digest combined{};
    GetHardwareFingerprint(&combined, nullptr);
    EXPECT_EQ(explanation.combined, HexText(combined));
  }

  // Cached for the process: another machine changes nothing and is not asked.
  {
    platform::ScopedBackends scope(empty->backends());
    HardwareFingerprint parts{};
    GetHardwareFingerprint(nullptr, &parts);
    EXPECT_EQ(HexText(parts),
              "00000000000000000000000000000000"
              "0198F79616917B635D873E896C20A1C6");
    EXPECT_EQ(empty->identity_driver_starts(), 2);
  }
}

}  // namespace
}  // namespace vtx::fingerprint
