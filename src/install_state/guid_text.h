#pragma once

#include <cstdint>
#include <string>

namespace vtx::provo {

// A new random version-4 GUID in the text form below, from two draws of the process-wide
// generator.
std::u16string make_random_guid_text();

// The GUID that two draws make: `first` gives bytes 0-7 and `second` bytes 8-15, each least
// significant byte first, read as a GUID structure (a 32-bit field, two 16-bit fields, eight
// bytes), with the version bits of the third field set to 4 and the variant bits of byte 8 to
// RFC 4122's. The text is 36 lower-case characters, 8-4-4-4-12 hexadecimal digits.
std::u16string guid_text_from_draws(std::uint64_t first, std::uint64_t second);

}  // namespace vtx::provo
