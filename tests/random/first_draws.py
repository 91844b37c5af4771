#!/usr/bin/env python3
"""The expected values of random_seed_test.cpp and random_generator_test.cpp, worked out from the
engine's definition rather than by the standard library: ranlux48 is a subtract-with-carry
generator on 48-bit words with lags 5 and 12, of whose every 389 outputs the first 11 are kept.
Seeding from one value fills the twelve words from the generator x <- 40014 x mod 2147483563,
started from the low 32 bits of the value reduced modulo 2147483563 (0 becomes 1; a value of 0
selects the default seed 19780503), two values per word, the second shifted up by 32 bits."""

MODULUS = 2147483563
WORD_MASK = (1 << 48) - 1
SHORT_LAG, LONG_LAG = 5, 12
BLOCK, USED = 389, 11
DEFAULT_SEED = 19780503


class Ranlux48:
    def __init__(self, value):
        value &= 0xFFFFFFFF
        x = (value or DEFAULT_SEED) % MODULUS or 1

        def next_x():
            nonlocal x
            x = 40014 * x % MODULUS
            return x

        self.words = [(next_x() + (next_x() << 32)) & WORD_MASK for _ in range(LONG_LAG)]
        self.carry = 1 if self.words[-1] == 0 else 0
        self.oldest = 0
        self.used = 0

    def _step(self):
        y = self.words[(self.oldest + LONG_LAG - SHORT_LAG) % LONG_LAG] - self.words[self.oldest] - self.carry
        self.carry = 1 if y < 0 else 0
        self.words[self.oldest] = y & WORD_MASK
        self.oldest = (self.oldest + 1) % LONG_LAG
        return y & WORD_MASK

    def __call__(self):
        if self.used == USED:
            for _ in range(BLOCK - USED):
                self._step()
            self.used = 0
        self.used += 1
        return self._step()


def first_draw(seed):
    return Ranlux48(seed)()


def main():
    check = Ranlux48(0)
    for _ in range(9999):
        check()
    assert check() == 249142670248501, "not the standard's check value"

    clock_nanoseconds = 1234567890100
    for seed in [0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, clock_nanoseconds]:
        print(f"first draw, seed {seed} (low 32 bits {seed & 0xFFFFFFFF}): {first_draw(seed)}")
    # The seed from the clock and the thread id 0x5EED alone: one mix, then a draw.
    mixed = (first_draw(clock_nanoseconds) & 0xFFFFFFFF) ^ 0x5EED
    seed = first_draw(mixed)
    print(f"seed of thread 0x5EED: {seed} (reseeded with {mixed}; low 32 bits {seed & 0xFFFFFFFF})")
    engine = Ranlux48(seed)
    print("engine seeded with it, first draws:", [engine() for _ in range(3)])


if __name__ == "__main__":
    main()
