#include "hit_checks.h"

#include <array>
#include <optional>

#include "platform/portable/hex_digits.h"
#include "quoted_text.h"

namespace vtx::host {
namespace {

constexpr int kFirstCustomDimension = 1;
constexpr int kLastCustomDimension = 200;

using platform::portable::HexDigit;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decoded text; a "%" without two hexadecimal digits after it stays as it is, and sets
// `malformed`, since a server would read it differently from what was meant.
std::string PercentDecode(std::string_view text, bool& malformed) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
      continue;
    }
    if (text[i] == '%') malformed = true;
    if (text[i] == '+') {
      // A form-encoded blank: the module never writes one, but a server reads it so.
      decoded += ' ';
      continue;
    }
    decoded += text[i];
  }
  return decoded;
}

// `text` decoded into `scratch` when it holds an escape or a "+", else `text` itself: most keys
// and values of a hit hold neither.
bool IsPlain(std::string_view text) {
  return text.find('%') == std::string_view::npos && text.find('+') == std::string_view::npos;
}

std::string_view Decoded(std::string_view text, std::string& scratch, bool& malformed) {
  if (IsPlain(text)) return text;
  scratch = PercentDecode(text, malformed);
  return scratch;
}

// "cd" followed by an index of 1 to 200 without leading zeros.
bool IsCustomDimension(std::string_view key) {
  if (key.size() < 3 || key.size() > 5 || key.substr(0, 2) != "cd" || key[2] == '0') return false;
  int index = 0;
  for (const char c : key.substr(2)) {
    if (!IsDigit(c)) return false;
    index = index * 10 + (c - '0');
  }
  return index >= kFirstCustomDimension && index <= kLastCustomDimension;
}

std::optional<std::size_t> MaxBytes(std::string_view key) {
  for (const ParameterLimit& limit : kParameterLimits)
    if (limit.key == key) return limit.max_bytes;
  if (IsCustomDimension(key)) return kCustomDimensionMaxBytes;
  return std::nullopt;
}

// UA-XXXX-Y: the account number and the property's index, both decimal.
bool IsTrackingId(std::string_view id) {
  if (id.substr(0, 3) != "UA-") return false;
  const std::string_view rest = id.substr(3);
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return false;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (i != dash && !IsDigit(rest[i])) return false;
  return true;
}

// Which bytes are hexadecimal digits, looked up rather than compared: the client id's 32 digits
// are a fifth of a hit's checks otherwise.
constexpr auto kIsHexDigit = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = HexDigit(static_cast<char>(c)) >= 0;
  return table;
}();

// The text form of RFC 4122: 8-4-4-4-12 hexadecimal digits, either letter case.
bool IsUuid(std::string_view id) {
  constexpr std::size_t kLength = 36;
  if (id.size() != kLength || id[8] != '-' || id[13] != '-' || id[18] != '-' || id[23] != '-') return false;
  bool digits = true;
  for (std::size_t i = 0; i < kLength; ++i)
    if (i != 8 && i != 13 && i != 18 && i != 23) digits &= kIsHexDigit[static_cast<unsigned char>(id[i])];
  return digits;
}

// Where `c` first stands in `text`, or npos: for the short keys of a hit, a look at each byte
// costs less than a call to the library's search.
std::size_t FirstOf(std::string_view text, char c) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == c) return i;
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string> CheckHit(std::string_view hit) {
  std::vector<std::string> problems;
  if (hit.size() > kMaxHitPayloadBytes)
    problems.push_back("the hit has " + std::to_string(hit.size()) + " bytes, more than the " +
                       std::to_string(kMaxHitPayloadBytes) + " of a POST body");
  bool has_tid = false, has_cid = false;
  // The next escape and the next "+" of the whole hit, each looked for again only once a pair
  // has passed it: most pairs hold neither, and a search per pair cost more than its bytes.
  std::size_t next_percent = hit.find('%'), next_plus = hit.find('+');
  // Filled only for a pair with an escape or a "+", and kept from pair to pair.
  std::string key_scratch, value_scratch;
  std::size_t start = 0;
  while (start <= hit.size()) {
    std::size_t end = hit.find('&', start);
    if (end == std::string_view::npos) end = hit.size();
    const std::string_view pair = hit.substr(start, end - start);
    if (next_percent < start) next_percent = hit.find('%', start);
    if (next_plus < start) next_plus = hit.find('+', start);
    const bool plain = next_percent >= end && next_plus >= end;
    start = end + 1;
    if (pair.empty()) continue;
    const std::size_t equals = FirstOf(pair, '=');
    bool malformed = false;
    const std::string_view key =
        plain ? pair.substr(0, equals) : Decoded(pair.substr(0, equals), key_scratch, malformed);
    const std::string_view value = equals == std::string_view::npos ? std::string_view()
                                   : plain                          ? pair.substr(equals + 1)
                                           : Decoded(pair.substr(equals + 1), value_scratch, malformed);
    const auto name = [&] { return tools::QuotedForMessage(key); };
    if (malformed) problems.push_back(name() + " holds a \"%\" that is not followed by two hexadecimal digits");
    if (const auto max_bytes = MaxBytes(key); max_bytes && value.size() > *max_bytes)
      problems.push_back(name() + " has " + std::to_string(value.size()) + " bytes, more than its " +
                         std::to_string(*max_bytes));
    if (key == "tid") {
      has_tid = true;
      if (!IsTrackingId(value))
        problems.push_back("the tracking id " + tools::QuotedForMessage(value) + " is not of the form UA-XXXX-Y");
    } else if (key == "cid") {
      has_cid = true;
      if (!IsUuid(value)) problems.push_back("the client id " + tools::QuotedForMessage(value) + " is not a UUID");
    }
  }
  if (!has_tid) problems.emplace_back("the hit has no tracking id (\"tid\")");
  if (!has_cid) problems.emplace_back("the hit has no client id (\"cid\")");
  return problems;
}

}  // namespace vtx::host
