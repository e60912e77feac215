#pragma once

#include <QString>

// The window of newest messages a transcript shows: 72 by default, 64 more for each load of older
// messages. While the user has loaded older messages the window grows with every new message, so
// the oldest message on screen stays; otherwise it keeps its size and the oldest messages slide out.
// Plain rules over the message count; the caller reports every count change.
class MessageHistoryWindow
{
public:
    static constexpr int defaultSize = 72;
    static constexpr int loadStep = 64;

    // The stored size; below 1 it stands for the default window.
    int limit() const { return m_limit; }
    // A load of older messages runs (it ends once the list has kept the reading position).
    bool isExpanding() const { return m_isExpanding; }
    // The user enlarged the window beyond its default.
    bool hasExpanded() const { return m_hasExpanded; }

    // The number of newest messages shown out of `total`.
    int visibleCount(int total) const;
    int hiddenCount(int total) const { return total - visibleCount(total); }

    // A new conversation, or the list shown anew: the default window.
    void reset(int total);
    // The conversation went from `oldTotal` to `newTotal` messages.
    void adjust(int oldTotal, int newTotal);
    // Loads 64 older messages; false, changing nothing, when none is hidden or a load runs.
    bool expand(int total);
    void finishExpanding() { m_isExpanding = false; }

    // The history row's title for the hidden count: "Load 64 earlier messages" when more than one
    // step is hidden, else "Show earlier messages".
    static QString loadEarlierTitle(int hiddenCount);
    // "Showing latest 72 of 200 messages".
    static QString showingLatestTitle(int visibleCount, int totalCount);

private:
    int m_limit = 0;
    bool m_isExpanding = false;
    bool m_hasExpanded = false;
};
