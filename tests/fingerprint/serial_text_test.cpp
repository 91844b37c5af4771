#include "fingerprint/serial_text.h"

#include <gtest/gtest.h>

#include "hardware_fixtures.h"

namespace vtx::fingerprint {
namespace {

TEST(DecodeSerialText, DecodesHexadecimalOrTakesTheTextAndSwapsPairs) {
  struct Case {
    std::string source;
    bool swap;
    std::string expected;
    const char* why;
  };
  const Case cases[] = {
      {"32314546", true, "12FE", "digit pairs 32 31 45 46 are 2 1 E F, swapped 1 2 F E"},
      {"32314546", false, "21EF", "without swapping the decoded bytes stay in order"},
      {"3231454", true, "12", "a last unpaired digit is dropped"},
      {"AB-12", true, "BA1-", "a hyphen is no digit: the text itself, swapped; the odd last goes behind the NUL"},
      {"PQRST", true, "QPSR", "five characters: the unpaired T is lost"},
      {"P", true, "", "a single character swaps with the terminator"},
      {"2020203132", true, "1", "20 20 20 31 32 swapped with the NUL: blanks around a 1, trimmed; the 2 is lost"},
      {" 2 1", true, "2 1", "blanks count as the digit 0, but 02 01 is not printable: the text, swapped"},
      {"0031", true, "1", "a zero byte is kept and swapped behind the 1"},
      {"3100", true, "", "the swap puts the zero first: the text ends at once"},
      {"7f41", true, "f714", "0x7F is not printable: the source itself is taken, swapped"},
      {"4142\x01", true, "", "a control character in a text that is no hexadecimal: empty"},
      {"", true, "", "nothing in, nothing out"},
  };
  for (const Case& c : cases) {
    std::string out = "previous";
    DecodeSerialText(c.source, c.swap, out);
    EXPECT_EQ(out, c.expected) << c.why;
  }
}

TEST(AtaSerial, SwapsEachWordStopsAtZeroAndTrims) {
  struct Case {
    test::Bytes identify;
    std::string expected;
    const char* why;
  };
  test::Bytes zero_inside = test::IdentifyBlock("WD-WCC4E1234567");
  zero_inside[20 + 4] = 0;  // stored byte 4 is character 5 after the swap
  const Case cases[] = {
      {test::IdentifyBlock("WD-WCC4E1234567"), "WD-WCC4E1234567", "blank padding trimmed on the right"},
      {test::IdentifyBlock("      S3Z9NB0K123456"), "S3Z9NB0K123456", "leading blanks trimmed"},
      {test::IdentifyBlock(""), "", "20 blanks give the empty text"},
      {zero_inside, "WD-WC", "the field ends at its first zero byte after the swap"},
      {test::IdentifyBlock("12345678901234567890"), "12345678901234567890", "all 20 characters"},
      {test::Bytes(39, 'A'), "", "a block too short for the field"},
  };
  for (const Case& c : cases) {
    std::string out = "previous";
    ExtractAtaSerial(c.identify, out);
    EXPECT_EQ(out, c.expected) << c.why;
  }
}

}  // namespace
}  // namespace vtx::fingerprint
