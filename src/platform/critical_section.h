#pragma once

#include <cstddef>
#include <cstdint>

namespace vtx::platform {

// A process-wide lock in the terms of a Windows critical section: a waiter spins `spin_count`
// times before it sleeps. Not replaceable by the backends: a lock is no input of the module.
class CriticalSection {
 public:
  explicit CriticalSection(std::uint32_t spin_count);
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  ~CriticalSection();

  void Enter() noexcept;
  void Leave() noexcept;

 private:
  // Room for a CRITICAL_SECTION or a std::mutex; each backend checks that its own fits.
  alignas(8) unsigned char storage_[64];
};

// Holds a critical section for a scope; it is left on every path out of it.
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(CriticalSection& section) noexcept : section_(section) { section_.Enter(); }
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;
  ~CriticalSectionGuard() { section_.Leave(); }

 private:
  CriticalSection& section_;
};

}  // namespace vtx::platform
