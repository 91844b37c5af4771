#pragma once

// What the benchmark files share: the inputs, made from a fixed seed so that every run times the
// same bytes, and the answer checks that run before any timing. A peer that is faster but answers
// differently measures nothing, so the program stops when a check fails.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

constexpr std::uint32_t kSeed = 20240611;

// A check answers an empty text when ours and the peer agree, else what differs.
using Check = std::function<std::string()>;
// Registers a check at static initialisation; answers true so that it can initialise a constant.
bool AddCheck(std::string name, Check check);
// Runs every check once; false (after naming each failure on stderr) when any disagrees.
bool RunChecks();

// The installer's state file, shaped like a real one: the common sections, both part lists with
// `parts` lines each, the groups, and a section per product with its parts' versions, times and
// groups; texts include blanks, non-ASCII names and CR LF line ends. At least `products`
// products, and further ones until the text has `target_size` bytes.
std::string StateFileText(int parts, int products, std::size_t target_size);

// The orders in which ShapedStateFileText writes its names, each from the fixed seed. The ini
// benchmarks run on every shape and judge the worst, so that no order of names is flattered.
enum class IniShape {
  kInOrder,         // products and parts in the reader's own case-blind order
  kReverse,         // the same names last to first
  kShuffled,        // the same names in a random order
  kFewLargeTables,  // shuffled, and the two part lists hold 45 % of the bytes
  // Shuffled sections of one to three keys each, side by side below two levels that every section
  // shares, their whole names starting with the same thirty units and their keys with the same
  // forty: every hash and comparison reads the long prefix, one table holds nearly every
  // section, and the parse opens a section every second or third line.
  kManySmallSections,
  // The common sections and one section of 100,000 shuffled keys (as many as fit in a smaller
  // file), which the reader puts in order and searches, then products as in kShuffled.
  kOneLargeSection,
};
inline constexpr IniShape kIniShapes[] = {IniShape::kInOrder,           IniShape::kReverse,
                                          IniShape::kShuffled,          IniShape::kFewLargeTables,
                                          IniShape::kManySmallSections, IniShape::kOneLargeSection};
// The keys of kOneLargeSection's large section, at most.
inline constexpr std::size_t kOneLargeSectionKeys = 100000;
const char* NameOf(IniShape shape);

// A state file of about `target_size` bytes (never less) in `shape`: the common sections, both part
// lists, the groups and the products with their part sections, as StateFileText writes them, but
// with names of mixed letter case and varied beginnings (words and numbers), written in the
// shape's order. The part lists hold a tenth of the bytes, or 45 % for kFewLargeTables.
std::string ShapedStateFileText(IniShape shape, std::size_t target_size);

// `count` lookups into a state file text: (section, key) pairs that exist, in another letter case
// now and then, and about one in ten that do not (missing key, missing section).
std::vector<std::pair<std::string, std::string>> IniLookups(const std::string& text, int count);

// Mixed-script UTF-16 of `units` units: ASCII words and punctuation, Latin accents, Greek,
// Cyrillic, Hebrew, CJK and characters beyond the Basic Multilingual Plane (surrogate pairs),
// never cutting a pair.
std::u16string MixedScriptText(std::size_t units);

// The first difference between two texts, for check messages; empty when they are equal.
std::string Difference(const std::string& ours, const std::string& peer);

}  // namespace bench
