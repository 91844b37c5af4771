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

// The words of a fill-by-OEM text, in any order and spelling of "O.E.M.".
constexpr std::string_view kFillWords[] = {"to", "be", "filled", "by", "the", "oem"};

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

// The words of `text` in small letters: runs of letters, where letters standing alone between
// dots or blanks join into one word ("O.E.M" is "oem"); anything but letters, blanks, dots,
// hyphens and underscores gives nothing.
std::optional<std::vector<std::string>> LetterWords(std::string_view text) {
  std::vector<std::string> words;
  std::string letters;  // a run of single letters
  std::string word;
  auto end_word = [&] {
    if (word.size() == 1)
      letters += word;
    else {
      if (!letters.empty()) words.push_back(std::exchange(letters, {}));
      if (!word.empty()) words.push_back(word);
    }
    word.clear();
  };
  for (const char c : text) {
    if (IsLetter(c))
      word += Lower(c);
    else if (c == ' ' || c == '.' || c == '-' || c == '_')
      end_word();
    else
      return std::nullopt;
  }
  end_word();
  if (!letters.empty()) words.push_back(letters);
  return words;
}

bool FillByOemText(std::string_view text) {
  const auto words = LetterWords(text);
  if (!words || words->empty()) return false;
  bool filled = false, oem_or_to = false;
  for (const std::string& word : *words) {
    if (!OneOf(word, kFillWords)) return false;
    filled = filled || word == "filled";
    oem_or_to = oem_or_to || word == "oem" || word == "to";
  }
  return filled && oem_or_to;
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

bool DigitRun(std::string_view text) {
  if (text.size() < kShortestDigitRun || !std::all_of(text.begin(), text.end(), IsDigit)) return false;
  auto steps_by = [&](int step) {
    for (std::size_t i = 1; i < text.size(); ++i)
      if ((text[i - 1] - '0' + step + 10) % 10 != text[i] - '0') return false;
    return true;
  };
  return steps_by(1) || steps_by(-1);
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
    if (AllBytes(identity.system_uuid, 0x00))
      flags.push_back({"system UUID", HexText(identity.system_uuid), "all zero: no UUID, or none set", {}});
    else if (AllBytes(identity.system_uuid, 0xFF))
      flags.push_back({"system UUID", HexText(identity.system_uuid), "all FF: the UUID is not set", {}});
    else if (CountingBytes(identity.system_uuid))
      flags.push_back({"system UUID",
                       HexText(identity.system_uuid),
                       "the counting bytes 00 01 02 ... 0F: a default the firmware fills in",
                       {}});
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
