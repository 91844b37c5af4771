// The digest a capture records of its files, and the record's text: what the writer makes is
// what the reader takes, and what the reader refuses.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/portable/capture_record.h"
#include "platform/portable/sha256.h"

namespace vtx::platform::portable {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The test vectors of FIPS 180-4's examples (the 56-byte one needs a block more for its length)
// and of NIST's long message, fed in pieces of awkward sizes so that the block buffering is
// crossed at many offsets.
TEST(Sha256, AnswersTheStandardsVectorsHoweverTheMessageIsCut) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256Text(Sha256Of(Bytes(c.message))), c.digest) << c.message.size();
    for (const std::size_t piece : {1u, 7u, 63u, 64u, 65u}) {
      Sha256 sha;
      const std::vector<std::uint8_t> bytes = Bytes(c.message);
      for (std::size_t at = 0; at < bytes.size(); at += piece)
        sha.Update(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
      EXPECT_EQ(Sha256Text(sha.Finish()), c.digest) << c.message.size() << " in pieces of " << piece;
    }
  }
}

TEST(CaptureRecord, TheWrittenTextIsReadBackAsItWas) {
  CaptureRecord record;
  record.folders = {"drives", "drives/c", "drives/c/Program Files"};
  record.files = {{"registry.reg", 3, Sha256Of(Bytes("abc"))},
                  {"drives/c/Program Files/setup ini", 0, Sha256Of(Bytes(""))}};
  record.notes = {"not kept: C:\\x could not be copied (error 223)", "a note\nwith a line feed"};
  const std::string text = CaptureRecordText(record);
  EXPECT_EQ(text,
            "gamification capture record 1\n"
            "; Every folder and file of this capture, each file with its size in bytes and its SHA-256\n"
            "; digest, and what the capture could not keep. A machine folder that holds this record is\n"
            "; used only while it holds exactly these folders and files, unchanged.\n"
            "folder drives\n"
            "folder drives/c\n"
            "folder drives/c/Program Files\n"
            "file 3 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad registry.reg\n"
            "file 0 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 drives/c/Program Files/setup ini\n"
            "note not kept: C:\\x could not be copied (error 223)\n"
            "note a note?with a line feed\n");
  CaptureRecordError error;
  const std::optional<CaptureRecord> read = ReadCaptureRecord(text, error);
  ASSERT_TRUE(read.has_value()) << error.line << ": " << error.reason;
  EXPECT_EQ(read->folders, record.folders);
  ASSERT_EQ(read->files.size(), 2u);
  EXPECT_EQ(read->files[1].path, "drives/c/Program Files/setup ini");
  EXPECT_EQ(read->files[0].size, 3u);
  EXPECT_EQ(read->files[0].digest, Sha256Of(Bytes("abc")));
  EXPECT_EQ(read->notes,
            (std::vector<std::string>{"not kept: C:\\x could not be copied (error 223)", "a note?with a line feed"}));

  for (const char* path : {"../x", "/etc/passwd", "a//b", "a/./b", "a\\b", "a\tb", ""}) {
    CaptureRecord bad;
    bad.files = {{path, 0, {}}};
    EXPECT_THROW(CaptureRecordText(bad), std::invalid_argument) << path;
  }
}

TEST(CaptureRecord, ARecordOfNoKnownFormIsRefusedWithItsLine) {
  const std::string header = "gamification capture record 1\n";
  const std::string digest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  struct Case {
    std::string text;
    std::size_t line;
    const char* reason;
  };
  const Case cases[] = {
      {"", 0, "is empty: no capture record"},
      {"gamification capture record 2\n", 1, "is no capture record: the first line"},
      {header + "folder a", 2, "the last line has no line feed"},
      {header + "folder ../a\n", 2, "names the path \"../a\", which leaves"},
      {header + "folder a\nfile 0 " + digest + " a\n", 3, "names \"a\" a second time"},
      {header + "file 0 " + digest + "\n", 2, "digest is 64 lower-case hexadecimal digits, followed by one blank"},
      {header + "file x " + digest + " a\n", 2, "needs its size, its SHA-256 digest and its path"},
      {header + "file 67108865 " + digest + " a\n", 2, "more than a machine file may hold"},
      {header + "file 0 " + std::string(64, 'E') + " a\n", 2, "digest is 64 lower-case"},
      {header + "File 0 " + digest + " a\n", 2, "is no line of a capture record"},
  };
  for (const Case& c : cases) {
    CaptureRecordError error;
    EXPECT_FALSE(ReadCaptureRecord(c.text, error).has_value()) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.text << "\n" << error.reason;
  }
}

}  // namespace
}  // namespace vtx::platform::portable
