// Copies out of a parsed IniDocument are values of their own: read after the document is gone,
// they still hold what it held. Under AddressSanitizer a copy that kept viewing the document's
// text fails here as a heap-use-after-free.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "config_text/ini_document.h"
#include "frame/text_conversion.h"
#include "ini_dump.h"

namespace vtx {
namespace {

using test::Bytes;
using test::DumpIni;

// Names and values long enough to leave the strings' inline buffers: every byte read lies in a
// heap block.
constexpr const char* kText =
    "[section.one]\n"
    "first key of one=first value of one\n"
    "second key of one=second value of one\n"
    "[section.two]\n"
    "key of two=value of two\n";

std::unique_ptr<IniDocument> Parsed(const char* text = kText) {
  auto document = std::make_unique<IniDocument>();
  document->Parse(Bytes(text));
  return document;
}

std::string Narrow(std::u16string_view text) { return to_narrow(std::u16string(text)); }

template <class Table>
std::string DumpValues(const Table& values) {
  std::string out;
  for (const auto& [key, value] : values) out.append(Narrow(key)).append("=").append(Narrow(value)).append("\n");
  return out;
}

template <class Table>
std::string DumpSections(const Table& sections) {
  std::string out;
  for (const auto& [name, section] : sections)
    out.append("[").append(Narrow(name)).append("]\n").append(DumpIni(section, Narrow(name), false));
  return out;
}

struct CopyCase {
  const char* what;
  // Makes the copy from the document, which is destroyed on return, and answers a reading of it
  // to be taken once the document is gone.
  std::function<std::function<std::string()>(std::unique_ptr<IniDocument>)> copy;
  std::string expected;
};

TEST(IniCopy, CopiesOutliveTheirDocument) {
  const CopyCase cases[] = {
      {"a name",
       [](std::unique_ptr<IniDocument> document) {
         IniString name = document->Section(u"section.one").values.begin()->first;
         return std::function<std::string()>([name] { return Narrow(name); });
       },
       "first key of one"},
      {"a value",
       [](std::unique_ptr<IniDocument> document) {
         const IniString value = document->Section(u"section.one").values.at(u"SECOND KEY OF ONE");
         return std::function<std::string()>([value] { return Narrow(value); });
       },
       "second value of one"},
      {"a value assigned over a text of its own",
       [](std::unique_ptr<IniDocument> document) {
         auto value = std::make_shared<IniString>(std::u16string(u"an earlier text of its own"));
         *value = document->Section(u"section.two").values.begin()->second;
         return std::function<std::string()>([value] { return Narrow(*value); });
       },
       "value of two"},
      {"an entry",
       [](std::unique_ptr<IniDocument> document) {
         std::pair<IniString, IniString> entry = *document->Section(u"section.two").values.begin();
         return std::function<std::string()>([entry] { return Narrow(entry.first) + "=" + Narrow(entry.second); });
       },
       "key of two=value of two"},
      {"a table of values",
       [](std::unique_ptr<IniDocument> document) {
         auto values = std::make_shared<IniDocument::ValueMap>(document->Section(u"section.one").values);
         return std::function<std::string()>([values] { return DumpValues(*values); });
       },
       "first key of one=first value of one\nsecond key of one=second value of one\n"},
      {"a table of values assigned over another",
       [](std::unique_ptr<IniDocument> document) {
         auto values = std::make_shared<IniDocument::ValueMap>();
         values->FindOrInsert(u"earlier") = std::u16string(u"gone");
         *values = document->Section(u"section.two").values;
         return std::function<std::string()>([values] { return DumpValues(*values); });
       },
       "key of two=value of two\n"},
      {"a table of sections",
       [](std::unique_ptr<IniDocument> document) {
         auto sections = std::make_shared<IniDocument::SectionMap>(document->sections.at(u"section").sections);
         return std::function<std::string()>([sections] { return DumpSections(*sections); });
       },
       "[one]\nfirst key of one=first value of one\nsecond key of one=second value of one\n"
       "[two]\nkey of two=value of two\n"},
      {"a section",
       [](std::unique_ptr<IniDocument> document) {
         auto section = std::make_shared<IniDocument>(document->Section(u"section"));
         return std::function<std::string()>([section] { return DumpIni(*section); });
       },
       "[one]\nfirst key of one=first value of one\nsecond key of one=second value of one\n"
       "[two]\nkey of two=value of two\n"},
  };
  for (const CopyCase& c : cases) {
    const std::function<std::string()> read = c.copy(Parsed());
    EXPECT_EQ(read(), c.expected) << c.what;
  }
}

// A section assigned from another document's keeps that document's text alive, and one assigned
// from a section of its own tree reads it before that section goes.
TEST(IniCopy, SectionsAssignedAcrossAndWithinDocuments) {
  struct AssignCase {
    const char* what;
    std::function<void(IniDocument& target, std::unique_ptr<IniDocument> other)> assign;
    std::string expected;
  };
  const AssignCase cases[] = {
      {"a section copied from another document",
       [](IniDocument& target, std::unique_ptr<IniDocument> other) {
         target.Section(u"kept.x") = other->Section(u"section.two");
       },
       "[kept]\n[kept.x]\nkey of two=value of two\n[own]\nown key=own value\n"},
      {"a section moved from another document",
       [](IniDocument& target, std::unique_ptr<IniDocument> other) {
         target.Section(u"kept.x") = std::move(other->Section(u"section.one"));
       },
       "[kept]\n[kept.x]\nfirst key of one=first value of one\nsecond key of one=second value of one\n"
       "[own]\nown key=own value\n"},
      {"a whole document copied into a section",
       [](IniDocument& target, std::unique_ptr<IniDocument> other) { target.Section(u"own") = *other; },
       "[kept]\n[own]\n[own.section]\n[own.section.one]\nfirst key of one=first value of one\n"
       "second key of one=second value of one\n[own.section.two]\nkey of two=value of two\n"},
      {"a document copied from a section of its own",
       [](IniDocument& target, std::unique_ptr<IniDocument>) { target = target.Section(u"own"); },
       "own key=own value\n"},
      {"a document moved from a section of its own",
       [](IniDocument& target, std::unique_ptr<IniDocument>) { target = std::move(target.Section(u"own")); },
       "own key=own value\n"},
      {"a table of sections moved from a table below it",
       [](IniDocument& target, std::unique_ptr<IniDocument> other) {
         target = std::move(*other);
         target.sections = std::move(target.sections.at(u"section").sections);
       },
       "[one]\nfirst key of one=first value of one\nsecond key of one=second value of one\n"
       "[two]\nkey of two=value of two\n"},
      {"a document copied over itself",
       [](IniDocument& target, std::unique_ptr<IniDocument>) {
         const IniDocument& same = target;
         target = same;
       },
       "[kept]\n[own]\nown key=own value\n"},
  };
  for (const AssignCase& c : cases) {
    IniDocument target;
    target.Parse(Bytes("[kept]\n[own]\nown key=own value\n"));
    c.assign(target, Parsed());
    EXPECT_EQ(DumpIni(target), c.expected) << c.what;
  }
}

// A name assigned from itself, viewed or owned, keeps its text; an empty one copies as empty.
TEST(IniCopy, NamesAssignedFromThemselves) {
  const std::unique_ptr<IniDocument> document = Parsed();
  IniString& viewed = document->Section(u"section.two").values.begin()->second;
  const IniString& same_viewed = viewed;
  viewed = same_viewed;
  IniString owned(std::u16string(u"a text of its own, long enough"));
  const IniString& same_owned = owned;
  owned = same_owned;
  const IniString nothing;
  IniString empty_copy(std::u16string(u"replaced by the empty one"));
  empty_copy = nothing;
  const IniString owned_empty{std::u16string()};
  const IniString copied_empty = owned_empty;
  EXPECT_EQ(viewed, u"value of two");
  EXPECT_EQ(owned, u"a text of its own, long enough");
  EXPECT_EQ(empty_copy, u"");
  EXPECT_EQ(copied_empty, u"");
}

// A copy reads the same as its source, and changing one leaves the other as it was.
TEST(IniCopy, CopiesAreIndependent) {
  const std::unique_ptr<IniDocument> document = Parsed();
  IniDocument copy = *document;
  copy.Section(u"section.one").values.at(u"first key of one") = std::u16string(u"changed");
  IniDocument::ValueMap values = document->Section(u"section.two").values;
  values.begin()->second = std::u16string(u"changed too");
  EXPECT_EQ(DumpIni(*document),
            "[section]\n[section.one]\nfirst key of one=first value of one\nsecond key of one=second value of one\n"
            "[section.two]\nkey of two=value of two\n");
  EXPECT_EQ(DumpIni(copy),
            "[section]\n[section.one]\nfirst key of one=changed\nsecond key of one=second value of one\n"
            "[section.two]\nkey of two=value of two\n");
  EXPECT_EQ(DumpValues(values), "key of two=changed too\n");
  // The copy of the whole document still finds its sections the quick way and the long way alike.
  EXPECT_EQ(std::as_const(copy).Section(u"SECTION.TWO").GetStringView(u"key of two", u"missing"), u"value of two");
  EXPECT_EQ(std::as_const(copy).Section(u"section.three").GetStringView(u"key of two", u"missing"), u"missing");
}

}  // namespace
}  // namespace vtx
