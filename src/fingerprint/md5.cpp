#include "fingerprint/md5.h"

#include <cstring>

namespace vtx::fingerprint {
namespace {

constexpr std::uint32_t kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

inline std::uint32_t Rotate(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

inline std::uint32_t Word(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The four auxiliary functions of RFC 1321, F in the form that needs one operation less. Each
// step waits for the last step's result, b; the work that does not need it runs beside.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

#define VTX_MD5_STEP(f, a, b, c, d, x, t, s) \
  a += (x) + (t);                            \
  a += f(b, c, d);                           \
  a = Rotate(a, s) + b

// G(x, y, z) = (x & z) | (y & ~z): the two terms share no bit, so their sum is their union, and
// the term without b is added before b is known.
#define VTX_MD5_STEP_G(a, b, c, d, x, t, s) \
  a += (x) + (t) + (c & ~d);                \
  a += b & d;                               \
  a = Rotate(a, s) + b

// The 64 steps of each block stand written out, one line a step, in the order and with the
// constants of the algorithm's own description: split into functions they would read no easier
// and would lose the inlining that keeps a, b, c and d in registers.
[[gnu::always_inline]] inline void Compress(std::uint32_t (&state)[4], const std::uint8_t* data,
                                            std::size_t count) noexcept {
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; count > 0; --count, data += 64) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Word(data + 4 * i);
    const std::uint32_t aa = a, bb = b, cc = c, dd = d;

    VTX_MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478, 7);
    VTX_MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756, 12);
    VTX_MD5_STEP(F, c, d, a, b, x[2], 0x242070db, 17);
    VTX_MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceee, 22);
    VTX_MD5_STEP(F, a, b, c, d, x[4], 0xf57c0faf, 7);
    VTX_MD5_STEP(F, d, a, b, c, x[5], 0x4787c62a, 12);
    VTX_MD5_STEP(F, c, d, a, b, x[6], 0xa8304613, 17);
    VTX_MD5_STEP(F, b, c, d, a, x[7], 0xfd469501, 22);
    VTX_MD5_STEP(F, a, b, c, d, x[8], 0x698098d8, 7);
    VTX_MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7af, 12);
    VTX_MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1, 17);
    VTX_MD5_STEP(F, b, c, d, a, x[11], 0x895cd7be, 22);
    VTX_MD5_STEP(F, a, b, c, d, x[12], 0x6b901122, 7);
    VTX_MD5_STEP(F, d, a, b, c, x[13], 0xfd987193, 12);
    VTX_MD5_STEP(F, c, d, a, b, x[14], 0xa679438e, 17);
    VTX_MD5_STEP(F, b, c, d, a, x[15], 0x49b40821, 22);

    VTX_MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562, 5);
    VTX_MD5_STEP_G(d, a, b, c, x[6], 0xc040b340, 9);
    VTX_MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51, 14);
    VTX_MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aa, 20);
    VTX_MD5_STEP_G(a, b, c, d, x[5], 0xd62f105d, 5);
    VTX_MD5_STEP_G(d, a, b, c, x[10], 0x02441453, 9);
    VTX_MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681, 14);
    VTX_MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8, 20);
    VTX_MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6, 5);
    VTX_MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6, 9);
    VTX_MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87, 14);
    VTX_MD5_STEP_G(b, c, d, a, x[8], 0x455a14ed, 20);
    VTX_MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905, 5);
    VTX_MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8, 9);
    VTX_MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9, 14);
    VTX_MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8a, 20);

    VTX_MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942, 4);
    VTX_MD5_STEP(H, d, a, b, c, x[8], 0x8771f681, 11);
    VTX_MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122, 16);
    VTX_MD5_STEP(H, b, c, d, a, x[14], 0xfde5380c, 23);
    VTX_MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44, 4);
    VTX_MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9, 11);
    VTX_MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60, 16);
    VTX_MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70, 23);
    VTX_MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6, 4);
    VTX_MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fa, 11);
    VTX_MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085, 16);
    VTX_MD5_STEP(H, b, c, d, a, x[6], 0x04881d05, 23);
    VTX_MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039, 4);
    VTX_MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5, 11);
    VTX_MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8, 16);
    VTX_MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665, 23);

    VTX_MD5_STEP(I, a, b, c, d, x[0], 0xf4292244, 6);
    VTX_MD5_STEP(I, d, a, b, c, x[7], 0x432aff97, 10);
    VTX_MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7, 15);
    VTX_MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039, 21);
    VTX_MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3, 6);
    VTX_MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92, 10);
    VTX_MD5_STEP(I, c, d, a, b, x[10], 0xffeff47d, 15);
    VTX_MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1, 21);
    VTX_MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4f, 6);
    VTX_MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
    VTX_MD5_STEP(I, c, d, a, b, x[6], 0xa3014314, 15);
    VTX_MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1, 21);
    VTX_MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82, 6);
    VTX_MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235, 10);
    VTX_MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
    VTX_MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391, 21);

    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef VTX_MD5_STEP
#undef VTX_MD5_STEP_G

// The message's last bytes (fewer than 64), the padding and the length in bits, as one or two
// blocks into the state.
void CompressLast(std::uint32_t (&state)[4], const std::uint8_t* rest, std::size_t rest_size,
                  std::uint64_t length) noexcept {
  // Each block cleared whole at its fixed size, which costs a few stores, then the bytes over it.
  std::uint8_t tail[128];
  const std::size_t size = rest_size < 56 ? 64 : 128;
  std::memset(tail, 0, 64);
  if (size > 64) std::memset(tail + 64, 0, 64);
  if (rest_size > 0) std::memcpy(tail, rest, rest_size);
  tail[rest_size] = 0x80;
  const std::uint64_t bits = length * 8;
  for (std::size_t i = 0; i < 8; ++i) tail[size - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  Compress(state, tail, size / 64);
}

Md5Digest DigestOf(const std::uint32_t (&state)[4]) noexcept {
  Md5Digest digest;
  for (std::size_t i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
  return digest;
}

}  // namespace

Md5::Md5() noexcept { std::memcpy(state_, kInitialState, sizeof state_); }

void Md5::Blocks(const std::uint8_t* data, std::size_t count) noexcept { Compress(state_, data, count); }

void Md5::Update(std::span<const std::uint8_t> bytes) noexcept {
  const std::uint8_t* data = bytes.data();
  std::size_t size = bytes.size();
  length_ += size;
  if (pending_size_ > 0) {
    const std::size_t take = size < 64 - pending_size_ ? size : 64 - pending_size_;
    std::memcpy(pending_ + pending_size_, data, take);
    pending_size_ += take;
    data += take;
    size -= take;
    if (pending_size_ < 64) return;
    Blocks(pending_, 1);
    pending_size_ = 0;
  }
  if (size >= 64) {
    Blocks(data, size / 64);
    data += size / 64 * 64;
    size %= 64;
  }
  if (size > 0) {
    std::memcpy(pending_, data, size);
    pending_size_ = size;
  }
}

Md5Digest Md5::Finish() noexcept {
  CompressLast(state_, pending_, pending_size_, length_);
  return DigestOf(state_);
}

Md5Digest Md5Of(std::span<const std::uint8_t> bytes) noexcept {
  // The whole message is at hand: its blocks straight from it, nothing kept aside.
  std::uint32_t state[4];
  std::memcpy(state, kInitialState, sizeof state);
  const std::size_t blocks = bytes.size() / 64;
  Compress(state, bytes.data(), blocks);
  CompressLast(state, bytes.data() + blocks * 64, bytes.size() % 64, bytes.size());
  return DigestOf(state);
}

}  // namespace vtx::fingerprint
