#include <mutex>
#include <new>

#include "platform/critical_section.h"

namespace vtx::platform {
namespace {

std::mutex* Native(unsigned char* storage) { return std::launder(reinterpret_cast<std::mutex*>(storage)); }

}  // namespace

// glibc's mutex spins briefly on its own; the spin count has no counterpart here.
CriticalSection::CriticalSection(std::uint32_t) {
  static_assert(sizeof(std::mutex) <= sizeof(storage_) && alignof(std::mutex) <= 8);
  new (storage_) std::mutex;
}

CriticalSection::~CriticalSection() { Native(storage_)->~mutex(); }

void CriticalSection::Enter() noexcept { Native(storage_)->lock(); }

void CriticalSection::Leave() noexcept { Native(storage_)->unlock(); }

}  // namespace vtx::platform
