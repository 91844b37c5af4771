#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace bench {
namespace {

std::vector<std::pair<std::string, Check>>& Checks() {
  static std::vector<std::pair<std::string, Check>> checks;
  return checks;
}

std::string Format(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

constexpr const char* kPartNames[] = {"Firewall", "Web Shield", "Mail Shield", "Sandbox", "Behaviour Shield",
                                      "VPN",      "Passwörter", "Rescue Disk", "Cleanup", "Update Agent"};
constexpr const char* kProductNames[] = {"vantor.free",    "vantor.premium", "vantor.ultimate",  "vantor.business",
                                         "vantor.cleanup", "vantor.vpn",     "vantor.passwords", "vantor.driver"};

}  // namespace

bool AddCheck(std::string name, Check check) {
  Checks().emplace_back(std::move(name), std::move(check));
  return true;
}

bool RunChecks() {
  bool all_agree = true;
  for (const auto& [name, check] : Checks()) {
    std::string difference;
    try {
      difference = check();
    } catch (const std::exception& error) {
      difference = std::string("threw: ") + error.what();
    }
    if (!difference.empty()) {
      std::cerr << "gamification_bench: check " << name << " FAILED: " << difference << '\n';
      all_agree = false;
    }
  }
  if (all_agree) std::cerr << "gamification_bench: " << Checks().size() << " checks agree\n";
  return all_agree;
}

std::string StateFileText(int parts, int products, std::size_t target_size) {
  std::mt19937 random(kSeed);
  auto pick = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  std::string text =
      "[Common]\r\nGUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\r\nGuidCreated=1700000100\r\nEdition=1\r\n"
      "NewEdition=-1\r\nProductId=VANTOR-FREE\r\nBuildId=2700\r\nCookie=bench\r\nDebug=0\r\nNewDirectoryName=New\r\n"
      "ProgramFolder=C:\\Program Files\\Vantor\r\n; written by the installer\r\n\r\n"
      "[DelayedInstallation]\r\nIsNeeded=1\r\nDelayedComponents=firewall,sandbox,vpn\r\n\r\n";
  for (const char* list : {"current", "latest"}) {
    text +=
        std::string("[product.parts.") + list +
        "]\r\nprogram=Program,2700,1700000200\r\nsetup=Setup,2700,1700000200\r\nvps=Definitions,5000,1700000300\r\n";
    for (int i = 0; i < parts; ++i)
      text += Format("component%03d=%s %d,%d,%d\r\n", i, kPartNames[pick(10)], i, 1000 + pick(9000),
                     1700000000 + pick(1000000));
    text += "\r\n";
  }
  text += "[product.groups]\r\n";
  for (int i = 0; i < 20; ++i) text += Format("group%02d=%d\r\n", i, pick(2));
  // Products until the size is reached; past the known names they are numbered, as a large
  // installation's history would hold them.
  for (int product = 0; product < products || text.size() < target_size; ++product) {
    const std::string name =
        product < 8 ? kProductNames[product] : Format("%s.%05d", kProductNames[product % 8], product);
    text += "\r\n[products." + name + "]\r\nState=Installed\r\nGroup=core\r\n" +
            Format("Time=%d\r\nDisplayName=Vantor %s Édition\r\n", 1700000000 + pick(1000000), kPartNames[pick(10)]);
    for (int part = 0; part < 3; ++part) {
      const std::string section = Format("[products.%s.part%d", name.c_str(), part);
      text += section + Format(".current]\r\nVersion=%d\r\nTime=%d\r\n", 2000 + pick(900), 1700000000 + pick(1000000));
      text += section + Format(".latest]\r\nVersion=%d\r\nTime=%d\r\n", 2000 + pick(900), 1700000000 + pick(1000000));
      text += section + Format(".groups]\r\ncore=%d\r\nextra=%d\r\n", pick(2), pick(2));
    }
  }
  return text;
}

const char* NameOf(IniShape shape) {
  switch (shape) {
    case IniShape::kInOrder: return "in order";
    case IniShape::kReverse: return "reverse";
    case IniShape::kShuffled: return "shuffled";
    case IniShape::kFewLargeTables: return "few large tables";
    case IniShape::kManySmallSections: return "many small sections";
    case IniShape::kOneLargeSection: return "one large section";
  }
  return "?";
}

namespace {

constexpr const char* kSyllables[] = {"Ba",  "ke", "Zo",  "ri",  "MU", "te", "Ca",  "lo", "vi", "Nu",
                                      "sha", "PE", "dor", "Qui", "xa", "el", "Fen", "go", "ya", "Tor"};

// A name of two or three syllables in mixed letter case and a number that keeps it unique.
std::string WordName(std::mt19937& random, int number) {
  std::string name;
  for (unsigned i = 0, count = 2 + random() % 2; i < count; ++i) name += kSyllables[random() % std::size(kSyllables)];
  return name + "_" + std::to_string(number);
}

std::string Folded(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
  return text;
}

// Puts (name, text) items in the shape's order; the caller hands them in any order.
void Arrange(std::vector<std::pair<std::string, std::string>>& items, IniShape shape, std::mt19937& random) {
  if (shape == IniShape::kShuffled || shape == IniShape::kFewLargeTables) {
    std::shuffle(items.begin(), items.end(), random);
    return;
  }
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return Folded(a.first) < Folded(b.first); });
  if (shape == IniShape::kReverse) std::reverse(items.begin(), items.end());
}

// The sections every shaped state file begins with.
constexpr const char* kCommonSections =
    "[Common]\r\nGUID=9b2e4f60-1c3d-4e5f-a607-18293a4b5c6d\r\nGuidCreated=1700000100\r\nEdition=1\r\n"
    "NewEdition=-1\r\nProductId=VANTOR-FREE\r\nBuildId=2700\r\nCookie=bench\r\nDebug=0\r\n\r\n"
    "[DelayedInstallation]\r\nIsNeeded=1\r\nDelayedComponents=firewall,sandbox,vpn\r\n\r\n";

std::string ManySmallSectionsText(std::size_t target_size, std::mt19937& random) {
  auto pick = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  // Thirty units every section's whole name begins with, fourteen of them in its own piece (inih
  // keeps at most 49 units of a section's name), and forty every key begins with.
  const std::string section_prefix = "ComponentOpts_";
  const std::string key_prefix = "VantorSecuritySuiteComponentSettingsFor_";
  std::vector<std::pair<std::string, std::string>> sections;
  std::size_t bytes = 0;
  for (int i = 0; std::string(kCommonSections).size() + bytes < target_size || sections.size() < 4; ++i) {
    const std::string name = section_prefix + WordName(random, i);
    std::string block = "[vantor.settings." + name + "]\r\n";
    for (int key = 0, keys = 1 + pick(3); key < keys; ++key)
      block += Format("%sValue%d=%d\r\n", key_prefix.c_str(), key, pick(100000));
    bytes += block.size();
    sections.emplace_back(name, std::move(block));
  }
  std::shuffle(sections.begin(), sections.end(), random);
  std::string text = kCommonSections;
  text.reserve(text.size() + bytes);
  for (const auto& section : sections) text += section.second;
  return text;
}

std::string OneLargeSectionText(std::size_t target_size, std::mt19937& random) {
  auto pick = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  std::string text = kCommonSections;
  std::vector<std::string> lines;
  std::size_t bytes = 0;
  for (int i = 0; lines.size() < kOneLargeSectionKeys && (lines.size() < 8 || text.size() + bytes < target_size); ++i) {
    std::string line = WordName(random, i) +
                       Format("=%s %d,%d\r\n", kPartNames[pick(10)], 1000 + pick(9000), 1700000000 + pick(1000000));
    bytes += line.size();
    lines.push_back(std::move(line));
  }
  std::shuffle(lines.begin(), lines.end(), random);
  text += "[product.settings]\r\n";
  for (const auto& line : lines) text += line;
  // The rest of a larger file: products of three part sections each, shuffled.
  std::vector<std::string> products;
  for (int product = 0; text.size() < target_size; ++product) {
    const std::string name = WordName(random, product);
    std::string block = "\r\n[products." + name + "]\r\nState=Installed\r\nGroup=core\r\n";
    for (int part = 0; part < 3; ++part)
      block += Format("[products.%s.part%d]\r\nVersion=%d\r\nTime=%d\r\n", name.c_str(), part, 2000 + pick(900),
                      1700000000 + pick(1000000));
    text += block;
  }
  return text;
}

}  // namespace

std::string ShapedStateFileText(IniShape shape, std::size_t target_size) {
  std::mt19937 random(kSeed + 10 + static_cast<std::uint32_t>(shape));
  if (shape == IniShape::kManySmallSections) return ManySmallSectionsText(target_size, random);
  if (shape == IniShape::kOneLargeSection) return OneLargeSectionText(target_size, random);
  auto pick = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  std::string text = kCommonSections;
  const double part_share = shape == IniShape::kFewLargeTables ? 0.45 : 0.10;
  const auto list_bytes = static_cast<std::size_t>(part_share * static_cast<double>(target_size) / 2);
  // One list's lines; both lists name the same parts, each list in the shape's order.
  std::vector<std::pair<std::string, std::string>> parts;
  std::size_t bytes = 0;
  for (int i = 0; parts.size() < 3 || bytes < list_bytes; ++i) {
    std::string name = WordName(random, i);
    std::string line = Format("%s=%s %d,%d,%d\r\n", name.c_str(), kPartNames[pick(10)], i, 1000 + pick(9000),
                              1700000000 + pick(1000000));
    bytes += line.size();
    parts.emplace_back(std::move(name), std::move(line));
  }
  for (const char* list : {"current", "latest"}) {
    Arrange(parts, shape, random);
    text += std::string("[product.parts.") + list +
            "]\r\nprogram=Program,2700,1700000200\r\nsetup=Setup,2700,1700000200\r\n"
            "vps=Definitions,5000,1700000300\r\n";
    for (const auto& part : parts) text += part.second;
    text += "\r\n";
  }
  text += "[product.groups]\r\n";
  for (int i = 0; i < 20; ++i) text += Format("group%02d=%d\r\n", i, pick(2));
  // Products in families, each with its three parts' sections, until the size is reached.
  std::vector<std::pair<std::string, std::string>> products;
  bytes = 0;
  std::vector<std::string> families;
  for (int i = 0; i < 8; ++i) families.push_back(WordName(random, i));
  for (int product = 0; product < 8 || text.size() + bytes < target_size; ++product) {
    const std::string name = families[static_cast<std::size_t>(pick(8))] + "." + WordName(random, product);
    std::string block =
        "\r\n[products." + name + "]\r\nState=Installed\r\nGroup=core\r\n" +
        Format("Time=%d\r\nDisplayName=Vantor %s Édition\r\n", 1700000000 + pick(1000000), kPartNames[pick(10)]);
    for (int part = 0; part < 3; ++part) {
      const std::string section = Format("[products.%s.part%d", name.c_str(), part);
      block += section + Format(".current]\r\nVersion=%d\r\nTime=%d\r\n", 2000 + pick(900), 1700000000 + pick(1000000));
      block += section + Format(".latest]\r\nVersion=%d\r\nTime=%d\r\n", 2000 + pick(900), 1700000000 + pick(1000000));
      block += section + Format(".groups]\r\ncore=%d\r\nextra=%d\r\n", pick(2), pick(2));
    }
    bytes += block.size();
    products.emplace_back(name, std::move(block));
  }
  Arrange(products, shape, random);
  for (const auto& product : products) text += product.second;
  return text;
}

std::vector<std::pair<std::string, std::string>> IniLookups(const std::string& text, int count) {
  // The (section, key) pairs the text holds, in file order.
  std::vector<std::pair<std::string, std::string>> present;
  std::string section;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (const auto equals = line.find('=');
               equals != std::string::npos && !section.empty() && line.front() != ';' && line.front() != '#') {
      present.emplace_back(section, line.substr(0, equals));
    }
  }
  std::mt19937 random(kSeed + 1);
  std::vector<std::pair<std::string, std::string>> lookups;
  lookups.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto [name, key] = present[random() % present.size()];
    switch (random() % 20) {
      case 0: key += "Missing"; break;
      case 1: name = "missing." + name; break;
      case 2:
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
        break;
      case 3:
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        break;
      default: break;
    }
    lookups.emplace_back(std::move(name), std::move(key));
  }
  return lookups;
}

std::u16string MixedScriptText(std::size_t units) {
  std::mt19937 random(kSeed + 2);
  std::u16string text;
  text.reserve(units + 2);
  while (text.size() < units) {
    const unsigned script = random() % 16;
    const std::size_t word = 2 + random() % 8;
    for (std::size_t i = 0; i < word && text.size() < units; ++i) {
      if (script < 6) {
        text += static_cast<char16_t>(u'a' + random() % 26);
      } else if (script < 8) {
        text += static_cast<char16_t>(0x00C0 + random() % 0x40);  // Latin-1 letters with accents
      } else if (script < 9) {
        text += static_cast<char16_t>(0x0391 + random() % 0x30);  // Greek
      } else if (script < 11) {
        text += static_cast<char16_t>(0x0410 + random() % 0x40);  // Cyrillic
      } else if (script < 12) {
        text += static_cast<char16_t>(0x05D0 + random() % 0x1B);  // Hebrew
      } else if (script < 14) {
        text += static_cast<char16_t>(0x4E00 + random() % 0x5000);  // CJK
      } else if (text.size() + 2 <= units) {
        const char32_t code_point = static_cast<char32_t>(0x1F300 + random() % 0x300);  // pictographs, beyond the BMP
        text += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
        text += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        ++i;
      } else {
        text += u'x';
      }
    }
    if (text.size() < units) text += random() % 8 == 0 ? u',' : u' ';
  }
  return text;
}

std::string Difference(const std::string& ours, const std::string& peer) {
  if (ours == peer) return {};
  const auto at =
      static_cast<std::size_t>(std::mismatch(ours.begin(), ours.end(), peer.begin(), peer.end()).first - ours.begin());
  return Format("sizes %zu and %zu, first difference at byte %zu", ours.size(), peer.size(), at);
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!bench::RunChecks()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
