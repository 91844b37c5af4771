#include "fingerprint/fingerprint_explanation.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "fingerprint/md5.h"
#include "fingerprint/smbios_sources.h"

namespace vtx::fingerprint {
namespace {

// Texts firmware and disk makers leave in place of an identity. A value made only of these
// (memory fields without their devices concatenate one per device) is a placeholder.
constexpr std::string_view kPlaceholderTexts[] = {"To Be Filled By O.E.M.",
                                                  "Default string",
                                                  "System Serial Number",
                                                  "Chassis Serial Number",
                                                  "Base Board Serial Number",
                                                  "Not Specified",
                                                  "Not Applicable",
                                                  "Not Available",
                                                  "Unknown",
                                                  "None",
                                                  "N/A",
                                                  "O.E.M.",
                                                  "OEM",
                                                  "Default",
                                                  "Serial Number",
                                                  "Asset Tag",
                                                  "No Asset Tag",
                                                  "No Asset Information",
                                                  "Asset-1234567890",
                                                  "Invalid",
                                                  "Empty",
                                                  "NULL"};

// Template texts name the field they stand in for, after an optional "TypeN -" and the names of
// the structure ("Type2 - Board Serial Number", "Chassis Asset Tag", "SerNum0"). Compared as
// the letters and digits alone, in small letters.
constexpr std::string_view kStructureWords[] = {
    "system",    "chassis", "baseboard", "base",        "board", "mainboard", "motherboard", "memory", "dimm",
    "processor", "cpu",     "battery",   "powersupply", "power", "supply",    "enclosure",   "module", "bank"};
constexpr std::string_view kFieldWords[] = {"serialnumber", "serialnum",      "serial",          "sernum",
                                            "sn",           "assettagnumber", "assettagnum",     "assettag",
                                            "partnumber",   "partnum",        "modelpartnumber", "uuid"};

// Numbered OEM templates ("OEM_Define1", "OEM Default string000"), as their letters alone.
constexpr std::string_view kOemTemplates[] = {"oemdefine", "oemdefaultstring", "oemdefault",
                                              "oemstring", "oemreserved",      "defaultstring"};

// A run of consecutive digits, up or down ("1234567890", "987654321"), from this length on.
constexpr std::size_t kShortestDigitRun = 5;

// The UUID some firmware leaves: the counting bytes 00 01 02 ... 0F.
constexpr std::size_t kUuidSize = 16;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return Lower(a) == Lower(b); });
}

bool OnlyPlaceholderTexts(std::string_view text) {
  while (!text.empty()) {
    // The longest known text first, so that "No Asset Tag" is not read as "None" plus rest.
    std::size_t taken = 0;
    for (const std::string_view known : kPlaceholderTexts)
      if (known.size() > taken && StartsWithNoCase(text, known)) taken = known.size();
    if (taken == 0) return false;
    text.remove_prefix(taken);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return true;
}

template <std::size_t N>
bool OneOf(std::string_view word, const std::string_view (&words)[N]) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// The letters of `text` in small letters, with blanks, dots, hyphens and underscores left out;
// nothing when it holds another character.
std::optional<std::string> LettersOnly(std::string_view text) {
  std::string letters;
  for (const char c : text) {
    if (IsLetter(c))
      letters += Lower(c);
    else if (c != ' ' && c != '.' && c != '-' && c != '_')
      return std::nullopt;
  }
  return letters;
}

// Takes `word` off the front of `rest` when it is there.
bool Take(std::string_view& rest, std::string_view word) {
  if (rest.substr(0, word.size()) != word) return false;
  rest.remove_prefix(word.size());
  return true;
}

// The "to be filled by O.E.M." family in every case and spacing, the words run together or apart
// ("TobefilledbyO.E.M.", "Fill By OEM", "OEM To Be Filled"): an optional "OEM", then "to be"
// (each optional), "fill" or "filled", optional "in", "by" and "the", an optional "OEM"; it must
// name the OEM or begin with "to", since "filled" alone says nothing.
bool FillByOemText(std::string_view text) {
  const auto letters = LettersOnly(text);
  if (!letters) return false;
  std::string_view rest = *letters;
  const bool oem_first = Take(rest, "oem");
  const bool to = Take(rest, "to");
  Take(rest, "be");
  if (!Take(rest, "fill")) return false;
  Take(rest, "ed");
  Take(rest, "in");
  Take(rest, "by");
  Take(rest, "the");
  const bool oem_last = !oem_first && Take(rest, "oem");
  return rest.empty() && (oem_first || oem_last || to);
}

// The letters and digits of `text` in small letters; nothing when it holds another character
// than those, blanks, dots, hyphens and underscores.
std::optional<std::string> Squeezed(std::string_view text) {
  std::string squeezed;
  for (const char c : text) {
    if (IsLetter(c) || IsDigit(c))
      squeezed += Lower(c);
    else if (c != ' ' && c != '.' && c != '-' && c != '_')
      return std::nullopt;
  }
  return squeezed;
}

// A numbered template's number: up to three digits right after the field's name ("SerNum0");
// a longer number, or one set apart ("Board-SN-1234"), is a serial's own.
constexpr std::size_t kLongestTemplateNumber = 3;

std::string_view WithoutTemplateNumber(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(text[text.size() - 1 - digits])) ++digits;
  if (digits == 0 || digits > kLongestTemplateNumber || digits == text.size() ||
      !IsLetter(text[text.size() - 1 - digits]))
    return text;
  return text.substr(0, text.size() - digits);
}

bool FieldTemplate(std::string_view text) {
  const auto squeezed = Squeezed(WithoutTemplateNumber(text));
  if (!squeezed) return false;
  std::string_view rest = *squeezed;
  // "Type2" or "Type 17", the structure's type, first.
  if (rest.substr(0, 4) == "type" && rest.size() > 4 && IsDigit(rest[4])) {
    rest.remove_prefix(4);
    while (!rest.empty() && IsDigit(rest.front())) rest.remove_prefix(1);
  }
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const std::string_view structure : kStructureWords)
      if (rest.size() > structure.size() && rest.substr(0, structure.size()) == structure) {
        rest.remove_prefix(structure.size());
        // "DIMM0 Serial", "Bank 1": a number after the structure's name.
        while (!rest.empty() && IsDigit(rest.front())) rest.remove_prefix(1);
        stripped = true;
        break;
      }
  }
  return OneOf(rest, kFieldWords);
}

bool OemTemplate(std::string_view text) {
  const auto squeezed = Squeezed(text);
  if (!squeezed) return false;
  std::string letters;
  for (const char c : *squeezed)
    if (!IsDigit(c)) letters += c;
  return OneOf(std::string_view(letters), kOemTemplates);
}

// Digits each one up (`step` 1) or one down (-1) from the one before, 9 and 0 neighbours.
bool StepsBy(std::string_view digits, int step) {
  for (std::size_t i = 1; i < digits.size(); ++i)
    if ((digits[i - 1] - '0' + step + 10) % 10 != digits[i] - '0') return false;
  return true;
}

bool DigitRun(std::string_view text) {
  if (text.size() < kShortestDigitRun || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
  return StepsBy(text, 1) || StepsBy(text, -1);
}

// Serials and asset tags that firmware tools number by a template: the whole text a prefix of
// two to four letters, then a run of ten or more digits ("ATN1234567890", "PS2312004871"). Some
// makers' real serials have this form too; the flag says only that the text is one a template
// gives, and changes nothing hashed.
constexpr std::size_t kShortestPrefix = 2, kLongestPrefix = 4, kShortestPrefixedRun = 10;

bool PrefixedDigitRun(std::string_view text) {
  std::size_t letters = 0;
  while (letters < text.size() && IsLetter(text[letters])) ++letters;
  if (letters < kShortestPrefix || letters > kLongestPrefix) return false;
  const std::string_view digits = text.substr(letters);
  return digits.size() >= kShortestPrefixedRun && std::all_of(digits.begin(), digits.end(), IsDigit);
}

template <std::size_t N>
bool AllBytes(const std::array<std::uint8_t, N>& bytes, std::uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == value; });
}

bool CountingBytes(const std::array<std::uint8_t, kUuidSize>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != i) return false;
  return true;
}

// Board makers that set only the tail leave the rest at 00 or FF: this many other bytes at most.
constexpr std::size_t kMostSetUuidBytes = 4;

std::size_t BytesOtherThan(const std::array<std::uint8_t, kUuidSize>& bytes, std::uint8_t value) {
  return static_cast<std::size_t>(
      std::count_if(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b != value; }));
}

// Eight 16-bit words each one more than the one before, read high byte first or low byte first
// (03000200-0400-0500-0006-000700080009, a firmware vendor's default).
bool CountingWords(const std::array<std::uint8_t, kUuidSize>& bytes) {
  for (const bool high_first : {true, false}) {
    bool counting = true;
    for (std::size_t w = 1; w < kUuidSize / 2 && counting; ++w) {
      const auto word = [&](std::size_t i) {
        const unsigned first = bytes[2 * i], second = bytes[2 * i + 1];
        return high_first ? first << 8 | second : second << 8 | first;
      };
      counting = word(w) == ((word(w - 1) + 1) & 0xFFFF);
    }
    if (counting) return true;
  }
  return false;
}

// The UUID's bytes as its text shows them from SMBIOS 2.6 on (the first three fields
// reversed): a default is flagged whichever way the firmware stored it.
std::array<std::uint8_t, kUuidSize> TextOrder(const std::array<std::uint8_t, kUuidSize>& bytes) {
  static constexpr std::size_t kOrder[kUuidSize] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::array<std::uint8_t, kUuidSize> text{};
  for (std::size_t i = 0; i < kUuidSize; ++i) text[i] = bytes[kOrder[i]];
  return text;
}

std::optional<std::string> UuidPlaceholderReason(const std::array<std::uint8_t, kUuidSize>& uuid) {
  if (AllBytes(uuid, 0x00)) return "all zero: no UUID, or none set";
  if (AllBytes(uuid, 0xFF)) return "all FF: the UUID is not set";
  if (CountingBytes(uuid)) return "the counting bytes 00 01 02 ... 0F: a default the firmware fills in";
  if (BytesOtherThan(uuid, 0x00) <= kMostSetUuidBytes) return "all zero but a few bytes: only the tail set";
  if (BytesOtherThan(uuid, 0xFF) <= kMostSetUuidBytes) return "all FF but a few bytes: only the tail set";
  if (CountingWords(uuid) || CountingWords(TextOrder(uuid)))
    return "counting 16-bit words: a default the firmware fills in";
  return std::nullopt;
}

// The memory fields, each with the device string it concatenates.
struct MemoryField {
  const std::string* text;
  const char* name;
  std::optional<std::string> MemoryDeviceStrings::*string;
};

}  // namespace

std::optional<std::string> PlaceholderReason(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (OnlyPlaceholderTexts(text)) return "a text firmware makers leave in place of a value";
  if (FillByOemText(text)) return "a text to be filled by the OEM";
  if (FieldTemplate(text)) return "a template text naming the field it stands in for";
  if (OemTemplate(text)) return "an OEM template text";
  if (DigitRun(text)) return "a run of consecutive digits";
  if (PrefixedDigitRun(text)) return "a few letters and a long run of digits, as templates number serials";
  if (text.size() >= 2 && std::all_of(text.begin(), text.end(), [&](char c) { return c == text.front(); }))
    return "one character repeated";
  return std::nullopt;
}

std::vector<PlaceholderFlag> FindPlaceholders(const std::string& disk_serial, const SmbiosIdentity& identity,
                                              const std::vector<MemoryDeviceStrings>* devices) {
  std::vector<PlaceholderFlag> flags;
  if (const auto reason = PlaceholderReason(disk_serial)) flags.push_back({"disk serial", disk_serial, *reason, {}});
  const MemoryField memory_fields[] = {
      {&identity.memory_part_numbers, "memory part numbers", &MemoryDeviceStrings::part_number},
      {&identity.memory_serial_numbers, "memory serial numbers", &MemoryDeviceStrings::serial_number},
      {&identity.memory_asset_tags, "memory asset tags", &MemoryDeviceStrings::asset_tag}};
  for (const NamedText& text : FingerprintTexts(identity)) {
    const auto memory = std::find_if(std::begin(memory_fields), std::end(memory_fields),
                                     [&](const MemoryField& field) { return field.text == text.text; });
    if (memory != std::end(memory_fields) && devices != nullptr) {
      for (const MemoryDeviceStrings& device : *devices)
        if (const std::optional<std::string>& value = device.*(memory->string))
          if (const auto reason = PlaceholderReason(*value))
            flags.push_back({text.name, *value, *reason, device.handle});
      continue;
    }
    if (const auto reason = PlaceholderReason(*text.text)) flags.push_back({text.name, *text.text, *reason, {}});
  }
  if (identity.status == platform::kErrorSuccess) {
    if (const auto reason = UuidPlaceholderReason(identity.system_uuid))
      flags.push_back({"system UUID", HexText(identity.system_uuid), *reason, {}});
    if (AllBytes(identity.processor_id, 0x00))
      flags.push_back({"processor ID", HexText(identity.processor_id), "all zero: no processor ID", {}});
  }
  return flags;
}

FingerprintExplanation ExplainHardwareFingerprint() {
  FingerprintExplanation explanation;
  explanation.computation = ComputeHardwareFingerprintLocked();
  explanation.fingerprint = HexText(explanation.computation.parts);
  explanation.combined = HexText(explanation.computation.combined);
  explanation.placeholders = FindPlaceholders(explanation.computation.disk_serial, explanation.computation.identity,
                                              &explanation.computation.smbios_steps.memory_devices);
  return explanation;
}

}  // namespace vtx::fingerprint
