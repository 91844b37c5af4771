// The translate command's output line, written straight: the members in their order, integers as
// they are, texts with JSON's escapes and UTF-8 as it is; texts the JSON library must repair
// (UTF-8 that is not well-formed, field names that are not well-formed UTF-16) still come out as
// the library writes them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "output_line.h"
#include "output_line_writer.h"

namespace vtx::host {
namespace {

using zorbel_client::EventField;

class FakeEvent : public zorbel_client::IZorbelEvent {
 public:
  FakeEvent(std::vector<std::int32_t> path, zorbel_client::EventOrigin origin, zorbel_client::EventFields fields)
      : path_(std::move(path)), origin_(origin), fields_(std::move(fields)) {}
  std::int32_t GetBaseIfcVersion() const override { return kBaseIfcVersion; }
  const void* GetModuleAddress() const override { return this; }
  std::int32_t GetIfcVersion() const override { return kIfcVersion; }
  const std::vector<std::int32_t>& GetPath() const override { return path_; }
  zorbel_client::EventOrigin GetOrigin() const override { return origin_; }
  const zorbel_client::EventFields& GetFields() const override { return fields_; }

 private:
  std::vector<std::int32_t> path_;
  zorbel_client::EventOrigin origin_;
  zorbel_client::EventFields fields_;
};

EventAnswers Translated(std::string hit, zorbel_client::EventFields fields) {
  EventAnswers answers;
  answers.line_number = 12;
  answers.analytics_asked = true;
  answers.hit = std::move(hit);
  answers.telemetry_asked = true;
  answers.result.status = 1;
  answers.result.event = std::make_shared<FakeEvent>(std::vector<std::int32_t>{1, -3},
                                                     zorbel_client::EventOrigin{1, 2, 13, 12}, std::move(fields));
  return answers;
}

TEST(OutputLine, WrittenAsTheJsonLibraryWritesIt) {
  EventAnswers refused;
  refused.line_number = 3;
  refused.analytics_asked = true;
  // Long enough that the first escape comes after whole blocks of plain bytes.
  refused.hit_exception = ThrownError{"class vtx::exceptions::error", 126,
                                      "Loading the module failed with \"x.dll\"\tand \xC3\xA9 \x1b[0m, twice over"};
  refused.telemetry_asked = true;
  refused.exception = ThrownError{"unknown", std::nullopt, std::nullopt};
  EventAnswers untranslated;
  untranslated.line_number = 18446744073709551615u;
  untranslated.analytics_asked = true;
  untranslated.telemetry_asked = true;
  EventAnswers telemetry_alone;
  telemetry_alone.line_number = 1;
  telemetry_alone.telemetry_asked = true;
  telemetry_alone.result.status = -1;

  const struct {
    EventAnswers answers;
    const char* expected;
  } cases[] = {
      {Translated("v=1&ul=de-DE", {{u"new", {EventField::kText, u"2.1 \u00e9t\u00e9 \U0001F600", 0}},
                                   {u"previous", {EventField::kNumber, {}, -9223372036854775807 - 1}},
                                   {u"odd", {7, u"x", 42}}}),
       R"({"line":12,"hit":"v=1&ul=de-DE","status":1,"event":{"path":[1,-3],"origin":{"group":1,"subgroup":2,"id":13,"sequence":12},)"
       "\"fields\":{\"new\":\"2.1 \xC3\xA9t\xC3\xA9 "
       "\xF0\x9F\x98\x80\",\"odd\":{\"kind\":7,\"text\":\"x\",\"number\":42},"
       "\"previous\":-9223372036854775808}}}"},
      {Translated("", {{u"q\"b\\s/", {EventField::kText, u"\b\f\n\r\t\x01\x1f\x7f end", 0}},
                       {std::u16string(u"n\0x", 3), {4, std::u16string(u"\"a\0\u00e9", 4), 1}}}),
       R"({"line":12,"hit":null,"status":1,"event":{"path":[1,-3],"origin":{"group":1,"subgroup":2,"id":13,"sequence":12},)"
       R"("fields":{"n\u0000x":{"kind":4,"text":"\"a\u0000)"
       "\xC3\xA9\",\"number\":1},"
       R"("q\"b\\s/":"\b\f\n\r\t\u0001\u001f)"
       "\x7f end\"}}}"},
      {refused,
       R"({"line":3,"hit_exception":{"type":"class vtx::exceptions::error","code":126,"message":"Loading the module failed with \"x.dll\"\tand )"
       "\xC3\xA9 \\u001b[0m, twice over\"},"
       R"("exception":{"type":"unknown"}})"},
      {untranslated, R"({"line":18446744073709551615,"hit":null,"status":-1})"},
      {telemetry_alone, R"({"line":1,"status":-1})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteOutputLineDirectly(c.answers), std::optional<std::string>(c.expected));
    EXPECT_EQ(OutputLine(c.answers), c.expected);
  }
}

// What is not well-formed is left to the JSON library, which replaces it with U+FFFD (and merges
// two names that become one).
TEST(OutputLine, TextsTheLibraryMustRepair) {
  const struct {
    EventAnswers answers;
    const char* expected;
  } cases[] = {
      {Translated("a\xFF"
                  "b",
                  {}),
       "{\"line\":12,\"hit\":\"a\xEF\xBF\xBD"
       "b\",\"status\":1,\"event\":{\"path\":[1,-3],\"origin\":{\"group\":1,"
       "\"subgroup\":2,\"id\":13,\"sequence\":12},\"fields\":{}}}"},
      {Translated("\xC0\xAF", {}),
       "{\"line\":12,\"hit\":\"\xEF\xBF\xBD\xEF\xBF\xBD\",\"status\":1,\"event\":{\"path\":[1,-3],\"origin\":{"
       "\"group\":1,"
       "\"subgroup\":2,\"id\":13,\"sequence\":12},\"fields\":{}}}"},
      {Translated("\xED\xA0\x80", {}),
       "{\"line\":12,\"hit\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",\"status\":1,\"event\":{\"path\":[1,-3],"
       "\"origin\":{\"group\":1,"
       "\"subgroup\":2,\"id\":13,\"sequence\":12},\"fields\":{}}}"},
      {Translated("h", {{std::u16string(u"a") + char16_t(0xD800), {EventField::kNumber, {}, 1}},
                        {std::u16string(u"a") + char16_t(0xDC00), {EventField::kNumber, {}, 2}}}),
       "{\"line\":12,\"hit\":\"h\",\"status\":1,\"event\":{\"path\":[1,-3],\"origin\":{\"group\":1,"
       "\"subgroup\":2,\"id\":13,\"sequence\":12},\"fields\":{\"a\xEF\xBF\xBD\":2}}}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteOutputLineDirectly(c.answers), std::nullopt);
    EXPECT_EQ(OutputLine(c.answers), c.expected);
  }
}

}  // namespace
}  // namespace vtx::host
