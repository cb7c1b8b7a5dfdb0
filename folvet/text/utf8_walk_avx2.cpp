// The quick UTF-8 walk in AVX2 registers, one to a block of 32 bytes. Only this file's
// own functions are compiled for AVX2 (the target pragma below comes after every header
// they use), and they run only where the processor reports AVX2.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "folvet/text/utf8_walk.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>

namespace folvet {
namespace {

// Every byte value repeated 32 times. Constants are read from here: for vectors it
// could build itself the compiler fills registers byte by byte again in every block.
// Filled at start-up on every processor, so it stays outside the AVX2 code below.
alignas(32) std::uint8_t g_repeated[256][32];
const bool g_repeated_filled = [] {
  for (int b = 0; b < 256; ++b) std::memset(g_repeated[b], b, 32);
  return true;
}();

}  // namespace
}  // namespace folvet

#pragma GCC push_options
#pragma GCC target("avx2")
#include "folvet/text/utf8_walk_impl.h"

namespace folvet {
namespace {

struct Avx2Lanes {
  static constexpr unsigned kWidth = 32;
  using V = __m256i;
  static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static void StoreAligned(void* p, V v) { _mm256_store_si256(static_cast<__m256i*>(p), v); }
  static V Set1(int byte) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(g_repeated[byte & 0xFF]));
  }
  static V Zero() { return _mm256_setzero_si256(); }
  static V Eq(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  static V Lt(V a, V b) { return _mm256_cmpgt_epi8(b, a); }
  static V Gt(V a, V b) { return _mm256_cmpgt_epi8(a, b); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V Add(V a, V b) { return _mm256_add_epi8(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_epi8(a, b); }
  static std::uint32_t Mask(V v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
  static V RunningSums(V x) {
    // Sums within each 16-byte half, then the low half's total added to the high half.
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 1));
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 2));
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi8(x, _mm256_slli_si256(x, 8));
    const __m256i low_half_up = _mm256_permute2x128_si256(x, x, 0x08);  // [0, low half]
    return _mm256_add_epi8(x, _mm256_shuffle_epi8(low_half_up, Set1(15)));
  }
};

}  // namespace

bool QuickUtf8WalkWide(Utf8Walk& walk) {
  return QuickWalk<Avx2Lanes>(walk);
}

int Utf8KnownCellsWide(const unsigned char first_bytes[3]) {
  return KnownCellsOf<Avx2Lanes>(first_bytes);
}

}  // namespace folvet
#pragma GCC pop_options

namespace folvet {
bool Utf8WideBlocksAvailable() {
  return __builtin_cpu_supports("avx2") != 0;
}
}  // namespace folvet

#else

namespace folvet {
bool QuickUtf8WalkWide(Utf8Walk& walk) {
  return QuickUtf8WalkBasic(walk);
}
int Utf8KnownCellsWide(const unsigned char first_bytes[3]) {
  return Utf8KnownCells(first_bytes, false);
}
bool Utf8WideBlocksAvailable() {
  return false;
}
}  // namespace folvet

#endif
