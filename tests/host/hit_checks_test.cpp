// The host's checks of hits against the limits of the Measurement Protocol, version 1: a table of
// hits with the problems each must show, written out.

#include "hit_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vtx::host {
namespace {

// A hit of the module as it is sent, keeping every limit.
const std::string kGoodHit =
    "v=1&tid=UA-12345678-1&cid=7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f"
    "&uid=CD5B7FFC9EDA3CBCB0BC303B5162303368AD8FCB7669304F9C273FCEA6FCE822"
    "&dh=windows.client.vantor&ul=de-DE&t=event&ec=gamification&ea=ClientUpdate"
    "&an=Free&av=10.3.2700&aiid=example&cd13=10.4.0&cd14=2700";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(CheckHit, ReportsEachBrokenLimit) {
  const std::string a100(100, 'a');
  const std::string a150(150, 'a');
  std::string ea_500_bytes, ea_501_bytes;
  for (int i = 0; i < 250; ++i) ea_500_bytes += "%C3%A9";  // "é", two bytes decoded
  ea_501_bytes = ea_500_bytes + "x";
  const struct {
    const char* what;
    std::string hit;
    std::vector<std::string> problems;
  } cases[] = {
      {"a hit of the module keeps every limit", kGoodHit, {}},
      {"the limits are inclusive: dh of 100 bytes, aiid and cd13 of 150",
       Replaced(Replaced(Replaced(kGoodHit, "dh=windows.client.vantor", "dh=" + a100), "aiid=example", "aiid=" + a150),
                "cd13=10.4.0", "cd13=" + a150),
       {}},
      {"dh of 101 bytes",
       Replaced(kGoodHit, "dh=windows.client.vantor", "dh=" + a100 + "b"),
       {"\"dh\" has 101 bytes, more than its 100"}},
      {"ul of 21 bytes",
       Replaced(kGoodHit, "ul=de-DE", "ul=de-DE-1996-x-private1"),
       {"\"ul\" has 21 bytes, more than its 20"}},
      {"lengths are of the decoded value: 500 bytes in 1500 encoded pass, 501 do not",
       Replaced(kGoodHit, "ea=ClientUpdate", "ea=" + ea_500_bytes),
       {}},
      {"ea of 501 bytes",
       Replaced(kGoodHit, "ea=ClientUpdate", "ea=" + ea_501_bytes),
       {"\"ea\" has 501 bytes, more than its 500"}},
      {"ec, an, av and aiid over their limits, in the hit's order",
       Replaced(
           Replaced(Replaced(Replaced(kGoodHit, "ec=gamification", "ec=" + a150 + "b"), "an=Free", "an=" + a100 + "b"),
                    "av=10.3.2700", "av=" + a100 + "b"),
           "aiid=example", "aiid=" + a150 + "b"),
       {"\"ec\" has 151 bytes, more than its 150", "\"an\" has 101 bytes, more than its 100",
        "\"av\" has 101 bytes, more than its 100", "\"aiid\" has 151 bytes, more than its 150"}},
      {"custom dimensions cd1 to cd200 have 150 bytes each; cd201 is no custom dimension",
       kGoodHit + "&cd1=" + a150 + "b&cd200=" + a150 + "b&cd201=" + a150 + "b&cd013=" + a150 + "b",
       {"\"cd1\" has 151 bytes, more than its 150", "\"cd200\" has 151 bytes, more than its 150"}},
      {"uid, cid and v have no limit", Replaced(kGoodHit, "v=1", "v=" + a150 + a150), {}},
      {"a payload over 8192 bytes",
       kGoodHit + "&x=" + std::string(8192, 'x'),
       {"the hit has " + std::to_string(kGoodHit.size() + 3 + 8192) + " bytes, more than the 8192 of a POST body"}},
      {"a payload of exactly 8192 bytes", kGoodHit + "&x=" + std::string(8192 - kGoodHit.size() - 3, 'x'), {}},
      {"a tracking id with a blank (sent as %20)",
       Replaced(kGoodHit, "tid=UA-12345678-1", "tid=UA-1234%205678-1"),
       {"the tracking id \"UA-1234 5678-1\" is not of the form UA-XXXX-Y"}},
      {"a tracking id of another kind of property",
       Replaced(kGoodHit, "tid=UA-12345678-1", "tid=G-ABC123"),
       {"the tracking id \"G-ABC123\" is not of the form UA-XXXX-Y"}},
      {"a tracking id without its property index",
       Replaced(kGoodHit, "tid=UA-12345678-1", "tid=UA-12345678-"),
       {"the tracking id \"UA-12345678-\" is not of the form UA-XXXX-Y"}},
      {"an empty tracking id",
       Replaced(kGoodHit, "tid=UA-12345678-1", "tid="),
       {"the tracking id \"\" is not of the form UA-XXXX-Y"}},
      {"a client id with upper-case digits is a UUID",
       Replaced(kGoodHit, "cid=7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f", "cid=7C1D2E3F-4A5B-4C6D-8E7F-0A1B2C3D4E5F"),
       {}},
      {"a client id that is no UUID",
       Replaced(kGoodHit, "cid=7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f", "cid=installation-1"),
       {"the client id \"installation-1\" is not a UUID"}},
      {"a client id in braces",
       Replaced(kGoodHit, "cid=7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f", "cid=%7B7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f%7D"),
       {"the client id \"{7c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f}\" is not a UUID"}},
      {"a client id with a letter beyond f",
       Replaced(kGoodHit, "cid=7c1d2e3f", "cid=7c1d2e3g"),
       {"the client id \"7c1d2e3g-4a5b-4c6d-8e7f-0a1b2c3d4e5f\" is not a UUID"}},
      {"a client id of the right length with a dash out of place",
       Replaced(kGoodHit, "cid=7c1d2e3f-4a5b", "cid=7c1d2e3f4-a5b"),
       {"the client id \"7c1d2e3f4-a5b-4c6d-8e7f-0a1b2c3d4e5f\" is not a UUID"}},
      {"neither tracking id nor client id",
       "v=1&t=event",
       {"the hit has no tracking id (\"tid\")", "the hit has no client id (\"cid\")"}},
      {"a broken escape",
       Replaced(kGoodHit, "aiid=example", "aiid=ex%2"),
       {"\"aiid\" holds a \"%\" that is not followed by two hexadecimal digits"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckHit(c.hit), c.problems);
  }
}

}  // namespace
}  // namespace vtx::host
