/*
 * Joins the values of an expected hit with the fixed ones into a single query string that a test
 * can compare as a whole.
 */
#include "expected_hit.h"

namespace vtx::test {

namespace {

// The parameters every hit carries with the same value.
constexpr char kVersion[] = "1";
constexpr char kDocumentHost[] = "windows.client.vantor";
constexpr char kHitType[] = "event";
constexpr char kCategory[] = "gamification";

// The first call gives "v=1", the next adds "&tid=UA-12345-6". The value goes in unchanged, so it
// must already be encoded.
void Append(std::string& hit, const char* name, const std::string& value) {
  if (!hit.empty()) hit += '&';
  hit += name;
  hit += '=';
  hit += value;
}

}  // namespace

std::string ExpectedHit::Text() const {
  std::string hit;
  Append(hit, "v", kVersion);
  Append(hit, "tid", tid);
  Append(hit, "cid", cid);
  Append(hit, "uid", uid);
  Append(hit, "dh", kDocumentHost);
  Append(hit, "ul", ul);
  Append(hit, "t", kHitType);
  Append(hit, "ec", kCategory);
  Append(hit, "ea", ea);
  Append(hit, "an", an);
  Append(hit, "av", av);
  Append(hit, "aiid", aiid);
  // An unset optional drops the parameter altogether, whereas an empty plain field such as cid
  // still appears as "cid=".
  if (cd13) Append(hit, "cd13", *cd13);
  if (cd14) Append(hit, "cd14", *cd14);
  return hit;
}

ExpectedHit ExpectedHit::WithEvent(std::string name) const {
  ExpectedHit copy = *this;
  copy.ea = std::move(name);
  return copy;
}

}  // namespace vtx::test
