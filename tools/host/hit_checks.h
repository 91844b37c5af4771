#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Checks of a hit against the limits of the Measurement Protocol, version 1, beyond what an
// analytics client checks before it sends: a collection server drops or cuts what breaks them
// without telling the sender, so the host says so where a person sees it. The limits are those of
// the protocol's parameter reference and developer guide
// (https://developers.google.com/analytics/devguides/collection/protocol/v1/parameters); README,
// "Hit checks".

namespace vtx::host {

// The body of a POST to the collection endpoint, the encoded hit, holds at most this many bytes.
inline constexpr std::size_t kMaxHitPayloadBytes = 8192;

// A parameter with a documented maximum length, in bytes of its decoded value.
struct ParameterLimit {
  std::string_view key;
  std::size_t max_bytes;
};

// The parameters a hit of this module carries that have a documented maximum length; v, tid,
// cid, uid and t have none. Custom dimensions (cd1 to cd200) are kCustomDimensionMaxBytes each.
inline constexpr ParameterLimit kParameterLimits[] = {
    {"dh", 100}, {"ul", 20}, {"ec", 150}, {"ea", 500}, {"an", 100}, {"av", 100}, {"aiid", 150},
};
inline constexpr std::size_t kCustomDimensionMaxBytes = 150;

// Where `hit`, an encoded query string as the module answers it, breaks those limits: one
// sentence per problem, in the order found (the payload size first, then the parameters in the
// hit's order), texts from the hit quoted and shortened. Empty when the hit keeps every limit.
// Checks: the payload size; each parameter's decoded length; a tracking id ("tid") that is not
// of the form UA-XXXX-Y (digits); a client id ("cid") that is not a UUID in its text form
// (8-4-4-4-12 hexadecimal digits); a hit without either; escapes that are not a "%" and two
// hexadecimal digits. Reads nothing else and changes nothing.
std::vector<std::string> CheckHit(std::string_view hit);

}  // namespace vtx::host
