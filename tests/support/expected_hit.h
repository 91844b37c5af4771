#pragma once

// An analytics hit as a test expects it, built from named parameters. Every value is written as
// the hit carries it, already percent-encoded: the helper only puts the parameters in the order
// the translator writes them, so a test never computes its expectation with the encoder it tests.
// A new hit parameter is added here, once, with the value the existing tests expect.

#include <optional>
#include <string>

namespace vtx::test {

// A fingerprint of 64 zero digits: what `uid` carries on a machine without disks or firmware table.
inline constexpr char kNoHardwareUid[] = "0000000000000000000000000000000000000000000000000000000000000000";

struct ExpectedHit {
  std::string tid = "UA-12345-6";
  std::string cid;
  std::string uid = kNoHardwareUid;
  std::string ul;
  std::string ea;
  std::string an;
  std::string av;
  std::string aiid;
  // Only the client update carries its new and previous versions.
  std::optional<std::string> cd13;
  std::optional<std::string> cd14;

  // The query string, parameters in the translator's order:
  // v tid cid uid dh ul t ec ea an av aiid [cd13 cd14].
  std::string Text() const;

  // A copy with another event name, for the tables that vary only the event.
  ExpectedHit WithEvent(std::string name) const;
};

}  // namespace vtx::test
