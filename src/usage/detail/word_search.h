#pragma once

// Internal to the usage area: the search for a quoted key in the bytes of a log file. Almost all
// of a history's bytes belong to lines without usage, so this search is most of the reading.

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace WordSearch {

#if defined(__x86_64__)
// The 32-byte form of the loop in find(), on processors that have AVX2: the first position from
// which find() goes on (the start of the last stretch shorter than 32 bytes), or the match.
__attribute__((target("avx2"))) inline const char *findWide(
    const char *position, const char *last, std::string_view word, bool &found)
{
    const size_t length = word.size();
    const __m256i first = _mm256_set1_epi8(word[0]);
    const __m256i second = _mm256_set1_epi8(word[1]);
    const __m256i fifth = _mm256_set1_epi8(word[4]);
    for (; position + 32 <= last + 1; position += 32) {
        const auto *at = reinterpret_cast<const __m256i *>(position);
        const auto *atSecond = reinterpret_cast<const __m256i *>(position + 1);
        const auto *atFifth = reinterpret_cast<const __m256i *>(position + 4);
        const __m256i matches = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), first),
                                                     _mm256_cmpeq_epi8(_mm256_loadu_si256(atSecond), second)),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(atFifth), fifth));
        unsigned mask = unsigned(_mm256_movemask_epi8(matches));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(position + bit + 2, word.data() + 2, length - 2) == 0) {
                found = true;
                return position + bit;
            }
            mask &= mask - 1;
        }
    }
    return position;
}

inline bool hasWideSearch()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

// The first occurrence of `word` (at least 5 bytes) in [begin, end); nullptr when there is none.
// Sixteen positions at a time (32 with AVX2) are tested for the word's first, second and fifth byte
// together, and only the rare positions where all three match are compared in full.
inline const char *find(const char *begin, const char *end, std::string_view word)
{
    const size_t length = word.size();
    if (size_t(end - begin) < length)
        return nullptr;
    const char *last = end - length; // the last position a match can start at
    const char *position = begin;
#if defined(__x86_64__)
    if (hasWideSearch()) {
        bool found = false;
        position = findWide(position, last, word, found);
        if (found)
            return position;
    }
#endif
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(word[0]);
    const __m128i second = _mm_set1_epi8(word[1]);
    const __m128i fifth = _mm_set1_epi8(word[4]);
    for (; position + 16 <= last + 1; position += 16) {
        const auto load
            = [&](size_t offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(position + offset)); };
        const __m128i matches
            = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(0), first), _mm_cmpeq_epi8(load(1), second)),
                _mm_cmpeq_epi8(load(4), fifth));
        unsigned mask = unsigned(_mm_movemask_epi8(matches));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(position + bit + 2, word.data() + 2, length - 2) == 0)
                return position + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; position <= last; ++position) {
        if (*position == word[0] && std::memcmp(position, word.data(), length) == 0)
            return position;
    }
    return nullptr;
}

} // namespace WordSearch
