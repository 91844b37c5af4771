#pragma once

#include <cstdint>

namespace vtx::inspect {

// Where the running version the module took came from, as the answers name it (the JSON
// `source` of the version):
//   "registry"                    a 4-byte "RunningVersion" of the product's "Volatile" key
//                                 (32-bit view), the number given;
//   "registry_unreadable_number"  such a value of 0xFFFFFFFF, the number that stands for an
//                                 unreadable version, which the module takes as it takes a
//                                 missing one;
//   "unreadable"                  no 4-byte value there (missing, or of another type or size).
// `number` is what ReadRunningVersion answered, once the state loaded.
const char* RunningVersionSource(std::uint32_t number);

}  // namespace vtx::inspect
