// The example machine's disk and firmware give the fingerprint computed for it independently.
#include <gtest/gtest.h>

#include "fingerprint/fingerprint_explanation.h"
#include "platform/backends.h"
#include "platform/emulated/emulated_machine.h"

namespace vtx::fingerprint {
namespace {

// Its one flag is the power-supply serial, of the form serial templates number by.
TEST(ExampleMachine, GivesItsFingerprintWithThePowerSupplySerialFlagged) {
  platform::emulated::EmulatedMachine machine(GAMIFICATION_EXAMPLE_MACHINE);
  platform::ScopedBackends scope(machine.backends());
  const FingerprintExplanation explanation = ExplainHardwareFingerprint();
  const FingerprintComputation& c = explanation.computation;
  EXPECT_EQ(c.system_disk_status, 0u);
  EXPECT_EQ(c.reader_status, (std::array<platform::Status, 4>{0, 0, 0, 0}));
  EXPECT_EQ(c.disk_serial, "S4EWNX0R123456A");
  EXPECT_EQ(c.smbios_steps.used, 0);
  EXPECT_EQ(c.identity.memory_serial_numbers, "3A1F07C23A1F08113A2B9E403A2B9F06");
  EXPECT_EQ(explanation.fingerprint, "CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822");
  EXPECT_EQ(explanation.combined, "D7B8545BDAB4F477CBF1E373F1A980E2");
  ASSERT_EQ(explanation.placeholders.size(), 1u);
  EXPECT_EQ(explanation.placeholders[0].field, "power-supply serial number");
  EXPECT_EQ(explanation.placeholders[0].value, "PS2312004871");
}

}  // namespace
}  // namespace vtx::fingerprint
