// IDENTIFY blocks as support engineers have them: hdparm's hexadecimal words, and binary blocks
// converted from them the wrong way round.
#include "platform/emulated/format/identify_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/device_control_codes.h"
#include "platform/emulated/emulated_machine.h"
#include "platform/emulated/machine_error.h"
#include "temp_folder.h"
#include "test_files.h"

namespace vtx::platform::emulated::format {
namespace {

namespace fs = std::filesystem;

const fs::path kExampleIdentify = fs::path(GAMIFICATION_EXAMPLE_MACHINE) / "disks" / "0" / "identify.bin";
const fs::path kHdparmText = fs::path(GAMIFICATION_PLATFORM_FIXTURES) / "identify_hdparm.txt";

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// `count` words of "0000", eight to a line.
std::string Words(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i % 8 == 7 ? "0000\n" : "0000 ";
  return text;
}

// The example disk's block as hdparm --Istdout prints it ("/dev/sda:", then 32 lines of eight
// words) is the example's identify.bin, byte for byte: words low byte first, so that the serial
// words "5334 4557 ..." are the bytes "4SWE...", as the disk sends them.
TEST(IdentifyText, HdparmsWordsAreTheBlockLowByteFirst) {
  const std::string text = Contents(kHdparmText);
  IdentifyTextError error;
  const std::optional<IdentifyBlock> block = ParseIdentifyText(Bytes(text), error);
  ASSERT_TRUE(block) << error.line << ": " << error.reason;
  const std::string example = Contents(kExampleIdentify);
  ASSERT_EQ(example.size(), 512u);
  EXPECT_EQ(std::string(block->begin(), block->end()), example);
  EXPECT_EQ(std::string(block->begin() + 20, block->begin() + 36), "4SWEXNR0214365 A");
  EXPECT_EQ((*block)[0], 0x40);
  EXPECT_EQ((*block)[510], 0xA5);
  EXPECT_EQ((*block)[511], 0x51);
}

// docs/machine.md shows the start of this fixture, indented in its list, then "...".
TEST(IdentifyText, ThePageShowsTheStartOfTheFixture) {
  const std::string text = Contents(kHdparmText);
  std::string shown = "  ```\n";
  std::size_t at = text.find('\n') + 1;  // after the blank first line
  for (int line = 0; line < 3; ++line) {
    const std::size_t end = text.find('\n', at);
    shown += "  " + text.substr(at, end - at) + "\n";
    at = end + 1;
  }
  shown += "  ...\n  ```\n";
  EXPECT_NE(Contents(GAMIFICATION_MACHINE_DOC).find(shown), std::string::npos) << shown;
}

TEST(IdentifyText, RefusesTextOfAnotherFormNamingTheLine) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t line;
    const char* reason;
  };
  const Case cases[] = {
      {"three digits", "0040 004\n" + Words(254), 1, "\"004\" is no word of four hexadecimal digits"},
      {"no hexadecimal digit", "\n/dev/sda:\n00g0 " + Words(255), 3, "\"00g0\" is no word of four hexadecimal digits"},
      {"bytes as xxd prints them", "00000000: 4000 0000\n", 1, "\"00000000:\" is no word of four hexadecimal digits"},
      {"a control byte", std::string("00\x01") + "0\n", 1, "\"00\\x010\" is no word of four hexadecimal digits"},
      {"one word short", Words(255), 0, "an IDENTIFY block has 256 words, this text 255"},
      {"one word more", Words(256) + "\n\nffff\n", 35, "more than 256 words: an IDENTIFY block has 256"},
      {"empty", "", 0, "an IDENTIFY block has 256 words, this text 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdentifyTextError error;
    EXPECT_FALSE(ParseIdentifyText(Bytes(c.text), error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.reason, c.reason);
  }
  // Blanks, tabs, CR LF line ends and any number of words to a line are all one text.
  IdentifyTextError error;
  const std::string loose = "  /dev/sdb:\r\n\tA5b1 " + Words(254) + "\r\n  0000  \r\n";
  const std::optional<IdentifyBlock> block = ParseIdentifyText(Bytes(loose), error);
  ASSERT_TRUE(block) << error.reason;
  EXPECT_EQ((*block)[0], 0xB1);
  EXPECT_EQ((*block)[1], 0xA5);
}

TEST(IdentifyText, ABlockWithItsSignatureInTheHighByteLooksSwapped) {
  struct Case {
    std::uint8_t low, high;  // bytes 510 and 511
    bool swapped;
  };
  const Case cases[] = {{0xA5, 0x51, false}, {0x51, 0xA5, true}, {0, 0, false}, {0xA5, 0xA5, false}};
  for (const Case& c : cases) {
    IdentifyBlock block{};
    block[510] = c.low;
    block[511] = c.high;
    EXPECT_EQ(IdentifyBlockLooksByteSwapped(block), c.swapped) << int(c.low) << " " << int(c.high);
  }
}

// The machine's disk from identify.txt answers the IDENTIFY request with the same bytes as from
// identify.bin; both at once are refused; a binary block in the wrong byte order is taken as it
// is, with a warning naming it.
TEST(IdentifyText, AMachineDiskTakesEitherFormAndWarnsOfASwappedBlock) {
  const auto identify_reply = [](const EmulatedMachine& machine) {
    DevicesPort& devices = *machine.backends().devices;
    DeviceHandle disk{};
    // No access rights, any sharing, open existing.
    EXPECT_EQ(devices.CreateFileW(u"\\\\.\\PhysicalDrive0", 0, 3, 3, 0, disk), kErrorSuccess);
    std::vector<std::uint8_t> input(32), output(528);
    input[10] = 0xEC;
    std::uint32_t returned = 0;
    EXPECT_EQ(devices.DeviceIoControl(disk, kSmartRcvDriveData, input.data(), 32, output.data(), 528, returned),
              kErrorSuccess);
    devices.CloseHandle(disk);
    return std::string(output.begin() + 16, output.end());
  };
  const std::string example = Contents(kExampleIdentify);
  {
    test::TempFolder folder;
    fs::create_directories(folder.path() / "disks" / "0");
    test::WriteTestFile(folder.path() / "disks" / "0", "identify.txt", Contents(kHdparmText));
    EmulatedMachine machine(folder.path());
    EXPECT_EQ(identify_reply(machine), example);
    EXPECT_TRUE(machine.warnings().empty());
  }
  {
    std::string swapped = example;
    for (std::size_t i = 0; i < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    test::TempFolder folder;
    fs::create_directories(folder.path() / "disks" / "0");
    const fs::path file = test::WriteTestFile(folder.path() / "disks" / "0", "identify.bin", swapped);
    EmulatedMachine machine(folder.path());
    EXPECT_EQ(identify_reply(machine), swapped);
    ASSERT_EQ(machine.warnings().size(), 1u);
    EXPECT_EQ(machine.warnings()[0].file, file);
    EXPECT_NE(machine.warnings()[0].message.find("the two bytes of every word look exchanged"), std::string::npos);
  }
  {
    test::TempFolder folder;
    const fs::path disk = folder.path() / "disks" / "0";
    fs::create_directories(disk);
    test::WriteTestFile(disk, "identify.bin", example);
    test::WriteTestFile(disk, "identify.txt", Contents(kHdparmText));
    try {
      EmulatedMachine machine(folder.path());
      ADD_FAILURE() << "accepted";
    } catch (const MachineError& error) {
      EXPECT_EQ(std::string(error.what()), disk.string() + ": a disk has identify.bin or identify.txt, not both");
    }
  }
  {
    test::TempFolder folder;
    const fs::path disk = folder.path() / "disks" / "0";
    fs::create_directories(disk);
    const fs::path file = test::WriteTestFile(disk, "identify.txt", "/dev/sda:\n0040 zz\n");
    try {
      EmulatedMachine machine(folder.path());
      ADD_FAILURE() << "accepted";
    } catch (const MachineError& error) {
      EXPECT_EQ(std::string(error.what()), file.string() + ":2: \"zz\" is no word of four hexadecimal digits");
    }
  }
}

}  // namespace
}  // namespace vtx::platform::emulated::format
