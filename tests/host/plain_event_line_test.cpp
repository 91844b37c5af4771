// The one-pass reading of plain event lines: the event it makes, and every line it must leave to
// the JSON library (whose messages say what is wrong) because it is not plain.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "host_event.h"
#include "plain_event_line.h"

namespace vtx::host {
namespace {

using event_manager::EventParameter;

TEST(PlainEventLine, ReadsTheEventOfAPlainLine) {
  const auto event = ParsePlainEventLine(
      " {\"id\" : 13,\"group\":1,\t\"subgroup\":-2147483648,\"source\":\"up\xC3\xA9\",\"parameters\":"
      "{\"new\":\"2.1 "
      "\xF0\x9F\x98\x80\",\"previous\":-9223372036854775808,\"zero\":0,\"e\":\"\",\"odd\":{\"text\":\"x\",\"kind\":3},"
      "\"full\":{\"number\":-4,\"kind\":-1,\"text\":\"y\"}}} ",
      7, 99);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetSequenceNumber(), 7u);
  EXPECT_EQ(event->GetTimestamp(), 99);
  EXPECT_EQ(event->GetGroup(), 1);
  EXPECT_EQ(event->GetSubgroup(), -2147483647 - 1);
  EXPECT_EQ(event->GetId(), 13);
  EXPECT_EQ(event->GetSourceName(), u"up\u00e9");
  const event_manager::EventParameters expected{
      {u"new", {EventParameter::kText, u"2.1 \U0001F600", 0}},
      {u"previous", {EventParameter::kNumber, {}, -9223372036854775807 - 1}},
      {u"zero", {EventParameter::kNumber, {}, 0}},
      {u"e", {EventParameter::kText, u"", 0}},
      {u"odd", {3, u"x", 0}},
      {u"full", {-1, u"y", -4}},
  };
  EXPECT_EQ(event->GetParameters(), expected);

  const auto bare = ParsePlainEventLine(R"({"group":1,"subgroup":1,"id":19})", 1, 0);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetSourceName(), u"gamification-host");
  EXPECT_EQ(bare->GetParameterCount(), 0u);
}

TEST(PlainEventLine, LeavesEveryOtherLineToTheLibrary) {
  const char* const lines[] = {
      R"({"group":1,"subgroup":1,"id":4,"source":"a\"b"})",                         // an escape
      R"({"group":1,"subgroup":1,"id":4,"source":"a\u0041"})",                      // a \u escape
      "{\"group\":1,\"subgroup\":1,\"id\":4,\"source\":\"a\x01\"}",                 // a control character
      "{\"group\":1,\"subgroup\":1,\"id\":4,\"source\":\"a\xFF\"}",                 // not UTF-8
      "{\"group\":1,\"subgroup\":1,\"id\":4,\"source\":\"\xED\xA0\x80\"}",          // a surrogate in UTF-8
      "{\"group\":1,\"subgroup\":1,\"id\":4,\"source\":\"\xC3\"}",                  // a sequence cut short
      R"({"group":1.0,"subgroup":1,"id":4})",                                       // a fraction
      R"({"group":1e0,"subgroup":1,"id":4})",                                       // an exponent
      R"({"group":-0,"subgroup":1,"id":4})",                                        // minus zero
      R"({"group":01,"subgroup":1,"id":4})",                                        // a leading zero
      R"({"group":2147483648,"subgroup":1,"id":4})",                                // beyond 32 bits
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"n":9223372036854775808}})",  // beyond 64 bits
      R"({"group":1,"group":1,"subgroup":1,"id":4})",                               // a member twice
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":1,"a":2}})",              // a parameter twice
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":{"text":"x"}}})",         // a parameter object without a kind
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":{}}})",                   // an empty parameter object
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":{"kind":1,"kind":2}}})",  // a kind twice
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":{"kind":1,"size":2}}})",  // an unknown member
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":{"kind":1,"text":5}}})",  // a number for the text
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":{"kind":1,"number":"5"}}})",  // a text for the number
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":{"kind":2147483648}}})",      // a kind beyond 32 bits
      R"({"group":1,"subgroup":1,"id":4,"parameters":{"a":true}})",                     // neither text nor integer
      R"({"group":1,"subgroup":1,"id":4,"colour":"red"})",                              // an unknown member
      R"({"group":1,"subgroup":1})",                                                    // no id
      R"({})",                                                                          // nothing
      R"({"group":1,"subgroup":1,"id":4} x)",                                           // more after the object
      R"({"group":1,"subgroup":1,"id":4)",                                              // cut short
      R"({"group":1,"subgroup":1,"id":4,})",                                            // a comma before the end
      "\xEF\xBB\xBF{\"group\":1,\"subgroup\":1,\"id\":4}",                              // a byte-order mark
      R"([1,2])",                                                                       // no object
      R"({"group":"1","subgroup":1,"id":4})",                                           // a text for a number
  };
  for (const char* line : lines) EXPECT_EQ(ParsePlainEventLine(line, 1, 0), nullptr) << line;
}

}  // namespace
}  // namespace vtx::host
