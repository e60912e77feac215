#include "viewmodel/timeline/timeline_row_text.h"

#include "model/run_timeline_text.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace TimelineRowText {

namespace {

struct SymbolPrefixes {
    std::array<QStringView, 3> prefixes;
    QStringView symbol;
};

// Tested top to bottom; the first row with a matching prefix gives the symbol.
constexpr std::array symbolTable{
    SymbolPrefixes{ { u"background terminal finished with ", u"running command", u"ran " }, u"terminal" },
    SymbolPrefixes{ { u"read ", u"reading " }, u"book.closed" },
    SymbolPrefixes{ { u"searched for ", u"searching " }, u"magnifyingglass" },
    SymbolPrefixes{ { u"explored ", u"exploring " }, u"map" },
    SymbolPrefixes{ { u"edited ", u"editing " }, u"pencil" },
    SymbolPrefixes{ { u"validating ", u"verifying " }, u"checkmark.seal" },
    SymbolPrefixes{ { u"summarizing " }, u"text.alignleft" },
    SymbolPrefixes{ { u"detected an error" }, warningSymbol },
};

// The prefix an action text starts with, how many characters its candidate skips, and whether the
// candidate is instead what follows the last " in " (only when the text has one).
struct ActionPrefix {
    QStringView prefix;
    bool afterLastIn;
};

constexpr std::array actionPrefixes{
    ActionPrefix{ u"clicked in ", false },
    ActionPrefix{ u"looked at ", false },
    ActionPrefix{ u"looking at ", false },
    ActionPrefix{ u"set to ", true },
    ActionPrefix{ u"pressed ", true },
    ActionPrefix{ u"typed in ", false },
    ActionPrefix{ u"scrolled ", true },
    ActionPrefix{ u"dragged in ", false },
    ActionPrefix{ u"performed ", true },
    ActionPrefix{ u"opened ", false },
};

constexpr std::array<QStringView, 9> clauseSeparators{ u" to ", u" using ", u" with ", u".", u",", u";", u" and ",
    u" then ", u" where " };

std::optional<QString> nonEmpty(QString text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The text after the last occurrence of `marker`, trimmed and cut at the first separator found.
std::optional<QString> clauseAfterLast(const QString &text, QStringView marker)
{
    const qsizetype at = text.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    QString clause = text.mid(at + marker.size()).trimmed();
    for (QStringView separator : clauseSeparators) {
        if (const qsizetype cut = clause.indexOf(separator, 0, Qt::CaseInsensitive); cut >= 0) {
            clause = clause.left(cut).trimmed();
            break;
        }
    }
    return nonEmpty(std::move(clause));
}

} // namespace

std::optional<QString> timelineIconName(QStringView text)
{
    return RunTimelineText::withTrimmedLowerCase(text, [](QStringView lower) -> std::optional<QString> {
        for (const SymbolPrefixes &row : symbolTable) {
            for (QStringView prefix : row.prefixes) {
                if (!prefix.isEmpty() && lower.startsWith(prefix))
                    return row.symbol.toString();
            }
        }
        return std::nullopt;
    });
}

QString timelineDisplayText(const QString &text, bool isNewestRowOfLiveRun)
{
    if (!isNewestRowOfLiveRun)
        return text;
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    constexpr QStringView lookedAt = u"looked at ";
    if (lower.startsWith(lookedAt))
        return "Looking at "_L1 + trimmed.mid(lookedAt.size());
    if (lower == "looked"_L1)
        return u"Looking"_s;
    return text;
}

std::optional<QString> actionApplicationName(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    for (const ActionPrefix &action : actionPrefixes) {
        if (!lower.startsWith(action.prefix))
            continue;
        if (!action.afterLastIn)
            return nonEmpty(trimmed.mid(action.prefix.size()).trimmed());
        if (const qsizetype at = trimmed.lastIndexOf(" in "_L1); at >= 0)
            return nonEmpty(trimmed.mid(at + 4).trimmed());
    }
    return trailingClauseApplicationName(trimmed);
}

std::optional<QString> trailingClauseApplicationName(const QString &text)
{
    if (auto name = clauseAfterLast(text, u" in "))
        return name;
    return clauseAfterLast(text, u" for ");
}

} // namespace TimelineRowText
