// SHA-1 compression with the processor's SHA instructions. Four rounds per
// SHA1RNDS4; the message schedule runs three groups ahead of the rounds in
// four registers (SHA1MSG1, XOR, SHA1MSG2), and SHA1NEXTE derives the E input
// of each group from A four rounds earlier.
#include <qel/base/dstruct/checksum_kernels_internal.h>

#if defined(__x86_64__)

#include <immintrin.h>

#include <utility>

namespace QEL_dstruct::kernels {

namespace {

#define QEL_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

// One group g (rounds 4g..4g+3) with the schedule work that overlaps it.
// Function selector imm of SHA1RNDS4 must be a constant, hence the template.
template <int g>
QEL_SHA_TARGET inline void Group(__m128i& abcd, __m128i& e_cur, __m128i& e_next, __m128i* m) {
  __m128i& w = m[g % 4];
  if constexpr (g == 0)
    e_cur = _mm_add_epi32(e_cur, w);
  else
    e_cur = _mm_sha1nexte_epu32(e_cur, w);
  e_next = abcd;
  if constexpr (g >= 3 && g <= 18) m[(g + 1) % 4] = _mm_sha1msg2_epu32(m[(g + 1) % 4], w);
  abcd = _mm_sha1rnds4_epu32(abcd, e_cur, g / 5);
  if constexpr (g >= 1 && g <= 16) m[(g + 3) % 4] = _mm_sha1msg1_epu32(m[(g + 3) % 4], w);
  if constexpr (g >= 2 && g <= 17) m[(g + 2) % 4] = _mm_xor_si128(m[(g + 2) % 4], w);
}

template <int... g>
QEL_SHA_TARGET inline void Groups(std::integer_sequence<int, g...>, __m128i& abcd, __m128i& e0, __m128i& e1,
                                  __m128i* m) {
  // Even groups take E from e0 and leave the next in e1; odd groups the reverse.
  ((g % 2 == 0 ? Group<g>(abcd, e0, e1, m) : Group<g>(abcd, e1, e0, m)), ...);
}

}  // namespace

QEL_SHA_TARGET void SHA1ShaNi(uint32_t State[5], const uint8_t* Data, size_t Blocks) {
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State)), 0x1B);
  __m128i e0 = _mm_set_epi32(int(State[4]), 0, 0, 0);
  for (; Blocks > 0; --Blocks, Data += 64) {
    const __m128i abcd_save = abcd, e0_save = e0;
    __m128i e1;
    __m128i m[4];
    for (int i = 0; i < 4; ++i)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + 16 * i)), reverse);
    Groups(std::make_integer_sequence<int, 20>{}, abcd, e0, e1, m);
    e0 = _mm_sha1nexte_epu32(e0, e0_save);
    abcd = _mm_add_epi32(abcd, abcd_save);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_shuffle_epi32(abcd, 0x1B));
  State[4] = uint32_t(_mm_extract_epi32(e0, 3));
}

#undef QEL_SHA_TARGET

}  // namespace QEL_dstruct::kernels

#else

namespace QEL_dstruct::kernels {
void SHA1ShaNi(uint32_t State[5], const uint8_t* Data, size_t Blocks) { SHA1Portable(State, Data, Blocks); }
}  // namespace QEL_dstruct::kernels

#endif
