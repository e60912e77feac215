#pragma once

#include "model/ai_provider.h"

#include <QString>
#include <QStringList>

#include <optional>

// The composer text and its inline skill tokens. A token is one U+FFFC OBJECT REPLACEMENT
// CHARACTER in the text; the n-th of them stands for the n-th selected skill id. Positions and
// lengths are UTF-16 code units, as the text views count them.
namespace ComposerText {

inline constexpr QChar skillToken{ 0xFFFC };

// A span of the composer text.
struct Range {
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    bool operator==(const Range &) const = default;
};

// The text a message carries: without its tokens, trimmed of white space and line breaks.
QString messageText(const QString &text);

// The tokens in the first `location` code units.
qsizetype tokensBefore(const QString &text, qsizetype location);

// The skill query at the caret: the word around the caret that starts with "/" and holds no
// other "/" (a word being a run of code units that are neither white space, line breaks nor
// surrogates). The range covers the whole word, the query only what lies between the "/" and the
// caret; a "/" alone gives an empty query. None when the caret is in no such word.
struct SkillQuery {
    Range range;
    QString query;
    bool operator==(const SkillQuery &) const = default;
};
std::optional<SkillQuery> skillQueryAt(const QString &text, qsizetype caret);

// Where a caret in `oldText` lands when the text becomes `newText`: unchanged in the common
// prefix, behind the replacement when it was inside the changed span, shifted by the change of
// length in the common suffix.
qsizetype adjustedCaretLocation(const QString &oldText, const QString &newText, qsizetype caret);

// The ids of a list of skills (or read back from a text) joined by U+001F; the empty list gives
// the empty text.
QString skillSignature(const QStringList &ids);

// The highlighted entry of a list of `count` suggestions kept within 0 … count − 1 (0 when the
// list is empty).
qsizetype clampedHighlight(qsizetype highlight, qsizetype count);
// The highlight moved one step down (+1) or up (−1), wrapping at either end; 0 for an empty list.
qsizetype steppedHighlight(qsizetype highlight, qsizetype count, int step);

// The placeholder of the empty composer: "Give the Gauntlet a goal…" in Gauntlet mode, otherwise
// "Start a new <provider> thread…" while a new chat is composed and "Message this <provider>
// thread…" in a thread.
QString placeholderText(bool gauntletEnabled, AIProvider provider, bool isComposingNewThread);

} // namespace ComposerText
