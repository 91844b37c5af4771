/* GetTickCount64 for the runtime's winpthread objects without importing it: kernel32 has it only
 * from Windows Vista on, and one import the loader cannot bind keeps the whole DLL, and with it
 * the module, from loading on Windows XP.
 *
 * The objects call the function through the import pointer __imp__GetTickCount64@0. Defining
 * that pointer here satisfies them before the linker looks at kernel32's import library, so the
 * DLL imports no GetTickCount64. Its first call looks the real function up and uses it where the
 * system has it; elsewhere the 32-bit GetTickCount is extended past its wrap. */

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tick_extension.h"

typedef ULONGLONG(WINAPI* TickCount64Function)(void);

static ULONGLONG WINAPI FirstTickCount64(void);

/* The name the objects' calls refer to; the import pointer of a stdcall function without
 * arguments. Written once the function is known (each racing first call writes the same). */
TickCount64Function gamification_tick_count_64 __asm__("__imp__GetTickCount64@0") = FirstTickCount64;

static uint64_t latest_tick_count;

static ULONGLONG WINAPI ExtendedTickCount(void) {
  return gamification_extend_tick_count(&latest_tick_count, GetTickCount());
}

static ULONGLONG WINAPI FirstTickCount64(void) {
  TickCount64Function function = ExtendedTickCount;
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (kernel32 != NULL) {
    const FARPROC found = GetProcAddress(kernel32, "GetTickCount64");
    if (found != NULL) {
      function = (TickCount64Function)(void (*)(void))found;
    }
  }
  __atomic_store_n(&gamification_tick_count_64, function, __ATOMIC_RELEASE);
  return function();
}
