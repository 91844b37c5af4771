#include "fingerprint/choose_disk_serial.h"

#include <vector>

#include "platform/ansi_codec.h"

namespace vtx::fingerprint {
namespace {

std::string ThroughWideText(const std::string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int wide_length = platform::ThreadAnsiToWide(text.data(), length, nullptr, 0);
  if (wide_length <= 0) return {};
  std::vector<char16_t> wide(static_cast<std::size_t>(wide_length));
  if (platform::ThreadAnsiToWide(text.data(), length, wide.data(), wide_length) != wide_length) return {};
  const int narrow_length = platform::WideToThreadAnsi(wide.data(), wide_length, nullptr, 0);
  if (narrow_length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(narrow_length), '\0');
  if (platform::WideToThreadAnsi(wide.data(), wide_length, narrow.data(), narrow_length) != narrow_length) return {};
  return narrow;
}

}  // namespace

DiskSerialVote CountDiskSerialVotes(const DiskSerialTexts& texts) {
  DiskSerialVote vote;
  int best = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].empty()) continue;
    for (std::size_t j = 0; j < texts.size(); ++j)
      if (j == i || texts[j] == texts[i]) ++vote.votes[i];
    if (vote.votes[i] > best) {
      best = vote.votes[i];
      vote.winner = static_cast<int>(i);
    }
  }
  return vote;
}

std::string ChooseDiskSerial(const DiskSerialTexts& texts) {
  const DiskSerialVote vote = CountDiskSerialVotes(texts);
  return vote.winner < 0 ? std::string() : ThroughWideText(texts[static_cast<std::size_t>(vote.winner)]);
}

}  // namespace vtx::fingerprint
