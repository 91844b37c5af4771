/*
 * Checks the two steps from registry to readable version: ReadRunningVersion fetches a packed
 * 32-bit number from the volatile key, and FormatVersion turns such a number into text. The result
 * of the read tells whether an installation was found, while an unusable value shows only in the
 * number.
 */
#include "install_state/running_version.h"

#include <gtest/gtest.h>

#include <functional>

#include "loaded_state.h"

namespace vtx::provo {
namespace {

TEST(FormatVersion, BothLayoutsAndTheUnreadableVersion) {
  struct Case {
    std::uint32_t number;
    const char16_t* text;
  };
  // With bit 31 clear, the top byte is the major, the next the minor, and the low 16 bits the
  // build: 0x07011234 gives 7, 1 and 0x1234 = 4660. All bits set must be caught before the bit 31
  // layout, which would print 32767.0.65535.
  const Case cases[] = {
      {0x07011234, u"7.1.4660"},
      {0, u"0.0.0"},
      {0x7FFFFFFF, u"127.255.65535"},
      {0x80051234, u"5.0.4660"},  // bit 31: major in bits 16-30, no minor
      {0x80FF1234, u"255.0.4660"},
      {0xFFFFFFFE, u"32767.0.65534"},
      {0xFFFFFFFF, u"4294967295.4294967295.4294967295"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatVersion(c.number), c.text) << std::hex << c.number;
}

TEST(ReadRunningVersion, TheVolatileValueOfAFoundInstallationInThe32BitView) {
  constexpr char kVolatile32[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\VANTOR Software\\Vantor\\Volatile";
  constexpr char kVolatile64[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\VANTOR Software\\Vantor\\Volatile";
  // Differs from the numbers stored in the cases, so it shows that the output stays unwritten
  // without an installation.
  constexpr std::uint32_t kUntouched = 12345;
  struct Case {
    const char* comment;
    bool installed;
    std::function<void(test::MachineBuilder&)> value;
    bool found;
    std::uint32_t number;
  };
  const Case cases[] = {
      {"a dword", true, [&](test::MachineBuilder& b) { b.Dword(kVolatile32, "RunningVersion", 0x0A030A8C); }, true,
       0x0A030A8C},
      {"no value", true, [](test::MachineBuilder&) {}, true, kUnreadableVersion},
      {"a text", true, [&](test::MachineBuilder& b) { b.String(kVolatile32, "RunningVersion", "10.3.2700"); }, true,
       kUnreadableVersion},
      {"an 8-byte number", true,
       [&](test::MachineBuilder& b) {
         // Little-endian bytes of 0x0A030A8C, the number of the dword case, widened with zeros; it
         // is refused although it would fit 32 bits.
         b.Value(kVolatile32, "RunningVersion", 11, {0x8C, 0x0A, 3, 10, 0, 0, 0, 0});
       },
       true, kUnreadableVersion},
      {"only in the 64-bit view", true,
       [&](test::MachineBuilder& b) { b.Dword(kVolatile64, "RunningVersion", 0x0A030A8C); }, true, kUnreadableVersion},
      {"no installation", false, [&](test::MachineBuilder& b) { b.Dword(kVolatile32, "RunningVersion", 1); }, false,
       kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    test::MachineBuilder builder;
    if (c.installed) test_state::AddInstallation(builder).File(test_state::kStateFile, "[Common]\n");
    c.value(builder);
    const auto machine = builder.Load();
    platform::ScopedBackends scope(machine->backends());
    std::uint32_t number = kUntouched;
    EXPECT_EQ(ReadRunningVersion(number), c.found);
    EXPECT_EQ(number, c.number);
  }
}

}  // namespace
}  // namespace vtx::provo
