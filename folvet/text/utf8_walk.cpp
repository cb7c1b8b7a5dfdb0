// The quick UTF-8 walk in SSE2 registers (two to a block of 32 bytes), which every x86-64
// processor has; elsewhere the walk goes byte by byte.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "folvet/text/utf8_walk.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "folvet/text/utf8_walk_impl.h"

namespace folvet {
namespace {

#ifdef __SSE2__
// A block of 32 lanes held in two SSE2 registers.
struct Sse2Lanes {
  static constexpr unsigned kWidth = 32;
  struct V {
    __m128i lo;
    __m128i hi;
  };
  static V Load(const void* p) {
    const __m128i* m = static_cast<const __m128i*>(p);
    return {_mm_loadu_si128(m), _mm_loadu_si128(m + 1)};
  }
  static void Store(void* p, V v) {
    __m128i* m = static_cast<__m128i*>(p);
    _mm_storeu_si128(m, v.lo);
    _mm_storeu_si128(m + 1, v.hi);
  }
  // Both halves need `p` on a 16-byte bound, or the store faults; the walk's buffers are aligned
  // to 32.
  static void StoreAligned(void* p, V v) {
    __m128i* m = static_cast<__m128i*>(p);
    _mm_store_si128(m, v.lo);
    _mm_store_si128(m + 1, v.hi);
  }
  // Keeping the low byte lets callers pass values outside a byte: InRange with lo = 0xE4 asks for
  // 356, which becomes 0x64, and a limit of -1 becomes 0xFF.
  static V Set1(int byte) {
    const __m128i x = _mm_set1_epi8(static_cast<char>(byte & 0xFF));
    return {x, x};
  }
  static V Zero() { return {_mm_setzero_si128(), _mm_setzero_si128()}; }
  static V Eq(V a, V b) { return {_mm_cmpeq_epi8(a.lo, b.lo), _mm_cmpeq_epi8(a.hi, b.hi)}; }
  // Bytes compare as signed, so 0x80-0xBF (-128 to -65) lie below 0xC0 (-64) while ASCII lies
  // above it.
  static V Lt(V a, V b) { return {_mm_cmplt_epi8(a.lo, b.lo), _mm_cmplt_epi8(a.hi, b.hi)}; }
  static V Gt(V a, V b) { return {_mm_cmpgt_epi8(a.lo, b.lo), _mm_cmpgt_epi8(a.hi, b.hi)}; }
  static V And(V a, V b) { return {_mm_and_si128(a.lo, b.lo), _mm_and_si128(a.hi, b.hi)}; }
  static V Or(V a, V b) { return {_mm_or_si128(a.lo, b.lo), _mm_or_si128(a.hi, b.hi)}; }
  static V AndNot(V a, V b) { return {_mm_andnot_si128(a.lo, b.lo), _mm_andnot_si128(a.hi, b.hi)}; }
  static V Add(V a, V b) { return {_mm_add_epi8(a.lo, b.lo), _mm_add_epi8(a.hi, b.hi)}; }
  static V Sub(V a, V b) { return {_mm_sub_epi8(a.lo, b.lo), _mm_sub_epi8(a.hi, b.hi)}; }
  // Bit i stands for lane i: lane 20 is bit 4 of `hi`, moved up by 16.
  static std::uint32_t Mask(V v) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v.lo)) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(v.hi)) << 16;
  }
  // Each step adds the sums so far shifted up by twice as many lanes, zeros coming in below:
  // sixteen ones become 1,2,2,2..., then 1,2,3,4,4..., and finally 1 to 16.
  static __m128i Sums16(__m128i x) {
    x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    return _mm_add_epi8(x, _mm_slli_si128(x, 8));
  }
  // Lanes wrap at 256, but at most 3 cells in each of 32 lanes give 96, which also stays positive
  // in the walk's signed comparisons.
  static V RunningSums(V v) {
    const __m128i lo = Sums16(v.lo);
    // The low half's total (its last byte) in every byte.
    const __m128i last = _mm_unpackhi_epi8(lo, lo);
    // `last` ends in two copies of byte 15; the unpack makes them four, and 0xFF repeats that
    // group across the register.
    const __m128i total = _mm_shuffle_epi32(_mm_unpackhi_epi16(last, last), 0xFF);
    return {lo, _mm_add_epi8(Sums16(v.hi), total)};
  }
};
using BasicLanes = Sse2Lanes;
#else
// A width of 0 compiles the vector branches out, so no V or operations are needed.
struct NoLanes {
  static constexpr unsigned kWidth = 0;
};
using BasicLanes = NoLanes;
#endif

// Set up on the first call, from what the processor reports.
std::atomic<bool>& WideBlocksInUse() {
  static std::atomic<bool> use{Utf8WideBlocksAvailable()};
  return use;
}

}  // namespace

bool QuickUtf8WalkBasic(Utf8Walk& walk) {
  return QuickWalk<BasicLanes>(walk);
}

// Asking for wide blocks where they are unavailable leaves the basic walk in use. Relaxed order is
// enough, as the flag guards no other data.
void UseUtf8WideBlocks(bool use) {
  WideBlocksInUse().store(use && Utf8WideBlocksAvailable(), std::memory_order_relaxed);
}

bool UsingUtf8WideBlocks() {
  return WideBlocksInUse().load(std::memory_order_relaxed);
}

// Pass `wide` only where Utf8WideBlocksAvailable() holds. Without SSE2 the basic answer is -1 for
// every character.
int Utf8KnownCells(const unsigned char first_bytes[3], bool wide) {
  if (wide) return Utf8KnownCellsWide(first_bytes);
  return KnownCellsOf<BasicLanes>(first_bytes);
}

}  // namespace folvet
