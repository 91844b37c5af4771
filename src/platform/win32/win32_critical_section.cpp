#include <windows.h>

#include <new>

#include "platform/critical_section.h"

namespace vtx::platform {
namespace {

CRITICAL_SECTION* Native(unsigned char* storage) { return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage)); }

}  // namespace

CriticalSection::CriticalSection(std::uint32_t spin_count) {
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof(storage_) && alignof(CRITICAL_SECTION) <= 8);
  auto* section = new (storage_) CRITICAL_SECTION;
  // Cannot fail from Windows Vista on.
  ::InitializeCriticalSectionAndSpinCount(section, spin_count);
}

CriticalSection::~CriticalSection() { ::DeleteCriticalSection(Native(storage_)); }

void CriticalSection::Enter() noexcept { ::EnterCriticalSection(Native(storage_)); }

void CriticalSection::Leave() noexcept { ::LeaveCriticalSection(Native(storage_)); }

}  // namespace vtx::platform
