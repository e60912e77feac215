#pragma once

// Internal to the usage area: the search for a quoted key in the bytes of a log file. Almost all
// of a history's bytes belong to lines without usage, so this search is most of the reading.

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace WordSearch {

// The first occurrence of `word` (at least 5 bytes) in [begin, end); nullptr when there is none.
// Sixteen positions at a time are tested for the word's first, second and fifth byte together, and
// only the rare positions where all three match are compared in full.
inline const char *find(const char *begin, const char *end, std::string_view word)
{
    const size_t length = word.size();
    if (size_t(end - begin) < length)
        return nullptr;
    const char *last = end - length; // the last position a match can start at
    const char *position = begin;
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
