#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// What a run keeps beside its final summary so that the steps which look at the whole summary
// after each streamed piece cost the size of the piece, not of the summary:
// - whether the summary's comparison key (MessageText::lowercasedWithoutWhitespace) contains a
//   snapshot's key, answered from a sampled index of the key's 16-unit windows;
// - whether MessageText::collapseRepeatedText could do more to the summary than trim it, answered
//   from its paragraph breaks and non-white character counts, kept as the text grows.
//
// The index follows the summary's text as its owner changes it: append() for text added at the
// end, reset() for anything else. size() says which length it follows, so a caller can check that
// the two are in step before it trusts an answer. Not thread-safe; one per summary.
class RunSummaryIndex
{
public:
    RunSummaryIndex() = default;

    // Follows `summary` from now on.
    void reset(QStringView summary);
    // The summary grew by `added` at its end.
    void append(QStringView added);

    // The UTF-16 length of the text the index follows.
    qsizetype size() const { return m_size; }

    // Whether the key of the text contains `key` (a key as lowercasedWithoutWhitespace makes it).
    bool keyContains(QStringView key) const;

    // False only when collapseRepeatedText(text) is the text with CR LF made LF and trimmed: no
    // paragraph break splits it into repeated blocks or near-duplicate halves.
    bool mayCollapse() const;

    // The text starts with no white space and holds no CR LF pair: trimming it with line feeds
    // changes nothing but its end.
    bool isTrimmedAtStartWithLineFeeds() const { return !m_startsWithSpace && !m_sawCrLf; }

private:
    void feed(QChar c);
    void feedNormalized(QChar c); // after CR LF pairs were made line feeds
    void feedKey(QStringView text);
    void indexWindows();
    void addFirstCharacter(QChar c);

    struct Break {
        qsizetype countBefore = 0; // non-white characters before it
        QString firstCharacters; // the first 48 non-white characters after it, lower-cased
        bool wild = false; // those hold a character outside ASCII
        // Complete, and they may equal the text's own first characters.
        bool matches = false;

        // What follows may begin as the text does: still collecting, or complete and matching.
        bool mayStartLikeText() const;
    };

    qsizetype m_size = 0;
    bool m_startsWithSpace = false;
    bool m_sawCrLf = false;
    bool m_pendingCr = false;

    // Collapse state over the text with line feeds, from its first non-white character on.
    bool m_started = false;
    bool m_afterLineFeed = false;
    bool m_previousWasHighSurrogate = false;
    qsizetype m_total = 0; // non-white characters (a surrogate pair counts once)
    std::vector<Break> m_breaks; // in order of the text, so ascending by countBefore
    std::vector<qsizetype> m_openBreaks; // breaks still collecting their first characters, in order
    QString m_firstCharacters; // of the text
    bool m_firstCharactersWild = false;
    std::vector<qsizetype> m_matchingBreaks; // breaks whose first characters may equal the text's

    // The comparison key and its sampled windows: window i starts at key position i * stride.
    QString m_key;
    QChar m_pendingHighSurrogate;
    QHash<quint64, qint32> m_lastWindowByHash;
    std::vector<qint32> m_previousWindowWithHash;
};
