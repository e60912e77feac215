#include "usage/detail/word_search.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The search against std::string_view::find over texts of every length up to three of the widest
// steps, with the word (or a near miss that shares the bytes tested together) at every position:
// a match in a step, across two steps and in the bytes after the last whole step is found alike.
TEST(WordSearch, FindsTheFirstOccurrenceAtEveryPositionAndLength)
{
    const std::string_view word = "\"usage\"";
    for (const std::string_view planted : { std::string_view("\"usage\""), std::string_view("\"uxxge\"") }) {
        for (size_t length = 0; length <= 100; ++length) {
            for (size_t at = 0; at + planted.size() <= length; ++at) {
                std::string text(length, 'u');
                text.replace(at, planted.size(), planted);
                if (at + planted.size() + 9 <= length) // a second occurrence after the first
                    text.replace(at + planted.size() + 2, word.size(), word);
                const char *found = WordSearch::find(text.data(), text.data() + text.size(), word);
                const size_t expected = std::string_view(text).find(word);
                ASSERT_EQ(found ? size_t(found - text.data()) : std::string_view::npos, expected)
                    << "length " << length << ", planted at " << at;
            }
        }
    }
}

} // namespace
