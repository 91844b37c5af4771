#include "fingerprint/md5.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fingerprint/fingerprint_explanation.h"

#ifdef GAMIFICATION_OPENSSL_ORACLE
#include <openssl/evp.h>
#endif

namespace vtx::fingerprint {
namespace {

std::string Hex(const Md5Digest& digest) {
  std::string text = HexText(digest);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::span<const std::uint8_t> Span(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Md5, AnswersTheTestSuiteOfRfc1321) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [message, expected] : cases) {
    EXPECT_EQ(Hex(Md5Of(Span(message))), expected) << '"' << message << '"';
    // The same message fed one byte at a time crosses every block boundary on its own.
    Md5 pieces;
    for (const char c : message) pieces.Update(&c, 1);
    EXPECT_EQ(Hex(pieces.Finish()), expected) << "bytewise \"" << message << '"';
  }
}

#ifdef GAMIFICATION_OPENSSL_ORACLE
TEST(Md5, AgreesWithOpenSslOnRandomInputsOfEveryLengthUpToFourBlocks) {
  std::mt19937 random(20240611);
  for (std::size_t length = 0; length <= 4 * 64 + 1; ++length) {
    std::vector<std::uint8_t> message(length);
    for (auto& byte : message) byte = static_cast<std::uint8_t>(random());
    Md5Digest oracle{};
    unsigned int size = 0;
    ASSERT_EQ(EVP_Digest(message.data(), message.size(), oracle.data(), &size, EVP_md5(), nullptr), 1);
    EXPECT_EQ(Hex(Md5Of(message)), Hex(oracle)) << "length " << length;
    // Split at an arbitrary point: the pending bytes and the whole blocks meet correctly.
    const std::size_t split = length == 0 ? 0 : random() % length;
    Md5 two;
    two.Update(std::span<const std::uint8_t>(message).first(split));
    two.Update(std::span<const std::uint8_t>(message).subspan(split));
    EXPECT_EQ(Hex(two.Finish()), Hex(oracle)) << "length " << length << " split at " << split;
  }
}
#endif

}  // namespace
}  // namespace vtx::fingerprint
