#include "model/composer_text.h"

#include <algorithm>

namespace ComposerText {

namespace {

// A code unit that ends a word: white space, a line break or half of a surrogate pair.
bool breaksWord(QChar unit)
{
    return unit.isSpace() || unit.isSurrogate();
}

} // namespace

QString messageText(const QString &text)
{
    return QString(text).remove(skillToken).trimmed();
}

qsizetype tokensBefore(const QString &text, qsizetype location)
{
    return QStringView(text).first(std::clamp<qsizetype>(location, 0, text.size())).count(skillToken);
}

std::optional<SkillQuery> skillQueryAt(const QString &text, qsizetype caret)
{
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype start = caret;
    while (start > 0 && !breaksWord(text.at(start - 1)))
        --start;
    if (start == caret || text.at(start) != u'/')
        return std::nullopt;
    const QString query = text.sliced(start + 1, caret - start - 1);
    if (query.contains(u'/'))
        return std::nullopt;
    qsizetype end = caret;
    while (end < text.size() && !breaksWord(text.at(end)))
        ++end;
    return SkillQuery{ Range{ start, end - start }, query };
}

qsizetype adjustedCaretLocation(const QString &oldText, const QString &newText, qsizetype caret)
{
    if (oldText == newText)
        return caret;
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    qsizetype prefix = 0;
    while (prefix < shorter && oldText.at(prefix) == newText.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldText.size() - prefix && suffix < newText.size() - prefix
        && oldText.at(oldText.size() - 1 - suffix) == newText.at(newText.size() - 1 - suffix))
        ++suffix;
    if (caret <= prefix)
        return caret;
    if (caret <= oldText.size() - suffix)
        return newText.size() - suffix;
    return caret + newText.size() - oldText.size();
}

qsizetype clampedHighlight(qsizetype highlight, qsizetype count)
{
    return count <= 0 ? 0 : std::clamp<qsizetype>(highlight, 0, count - 1);
}

qsizetype steppedHighlight(qsizetype highlight, qsizetype count, int step)
{
    if (count <= 0)
        return 0;
    return (clampedHighlight(highlight, count) + step % count + count) % count;
}

QString placeholderText(bool gauntletEnabled, AIProvider provider, bool isComposingNewThread)
{
    if (gauntletEnabled)
        return QStringLiteral("Give the Gauntlet a goal\u2026");
    const QString prefix = isComposingNewThread ? QStringLiteral("Start a new ") : QStringLiteral("Message this ");
    return prefix + providerDisplayName(provider) + QStringLiteral(" thread\u2026");
}

QString skillSignature(const QStringList &ids)
{
    return ids.join(QChar(0x1F));
}

} // namespace ComposerText
