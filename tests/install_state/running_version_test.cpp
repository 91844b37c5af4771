#include "install_state/running_version.h"

#include <gtest/gtest.h>

namespace vtx::provo {
namespace {

TEST(FormatVersion, BothLayoutsAndTheUnreadableVersion) {
  struct Case {
    std::uint32_t number;
    const char16_t* text;
  };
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

}  // namespace
}  // namespace vtx::provo
