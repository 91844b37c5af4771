#ifndef GAMIFICATION_RUNTIME_WINPTHREAD_TICK_EXTENSION_H
#define GAMIFICATION_RUNTIME_WINPTHREAD_TICK_EXTENSION_H

/* A 64-bit millisecond count made from a 32-bit one that wraps every 2^32 ms (49.7 days), for
 * systems whose kernel32 has only GetTickCount. Plain C with GCC's atomic builtins, so that both
 * the runtime DLL (C) and the tests (C++, any platform) include it. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* *latest holds the largest count answered so far, 0 before the first answer; threads share it.
 * A reading is placed by its distance from the low 32 bits of *latest, taken modulo 2^32 as a
 * signed number: ahead of it moves *latest forward (across a wrap, too), behind it (a thread that
 * read the clock before another one's answer) is answered as the older count it is and leaves
 * *latest alone. A wrap is seen as long as the clock is read at least once every 2^31 ms
 * (24.8 days); the first reading is taken as the count since boot. */
static inline uint64_t gamification_extend_tick_count(uint64_t* latest, uint32_t reading) {
  uint64_t seen = __atomic_load_n(latest, __ATOMIC_ACQUIRE);
  for (;;) {
    uint64_t answer;
    if (seen == 0) {
      answer = reading;
    } else {
      const int32_t ahead = (int32_t)(uint32_t)(reading - (uint32_t)seen);
      if (ahead <= 0) {
        return seen - (uint64_t)(uint32_t)(0u - (uint32_t)ahead);
      }
      answer = seen + (uint64_t)(uint32_t)ahead;
    }
    if (answer == seen || __atomic_compare_exchange_n(latest, &seen, answer, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      return answer;
    }
    /* Another thread answered in between: seen now holds its answer; place the reading again. */
  }
}

#ifdef __cplusplus
}
#endif

#endif
