#include "runs/run_failure_text.h"

#include "model/message_text.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace RunFailureText {

namespace {

// "permission denied" is not among them: it is how the system reports a refused file or command,
// which a tool's output quotes without anyone being asked anything. Nor is "permission settings",
// which ordinary errors use ("check your permission settings") when nothing asked for approval.
constexpr std::array<QLatin1StringView, 22> approvalPhrases{
    "needs your approval"_L1,
    "need your approval"_L1,
    "this action requires your approval"_L1,
    "approve it when prompted"_L1,
    "allow bash commands"_L1,
    "tool approval"_L1,
    "permission required: yes"_L1,
    "requires your approval"_L1,
    "requires approval to run"_L1,
    "blocked by permission"_L1,
    "file access is restricted"_L1,
    "restricted to the project directory"_L1,
    "outside my allowed working directory"_L1,
    "outside the allowed working directory"_L1,
    "outside my allowed directory"_L1,
    "outside the project directory"_L1,
    "outside the allowed directories"_L1,
    "outside the current working directory"_L1,
    "not in an allowed directory"_L1,
    "access to that path is restricted"_L1,
    "cannot access that path from here"_L1,
    "can't access that path from here"_L1,
};

constexpr QLatin1StringView commandPrefix{ "command:" };

// Quotes go from both ends, with any white space between them, so a line of quotes and blanks
// gives nothing.
bool isQuoteOrSpace(QChar character)
{
    return character == u'`' || character == u'\'' || character == u'"' || character.isSpace();
}

} // namespace

bool mentionsApprovalNeeded(const QString &text)
{
    const QString lowered = text.toLower();
    return std::ranges::any_of(approvalPhrases, [&](QLatin1StringView phrase) { return lowered.contains(phrase); });
}

std::optional<QString> approvalCommandLine(const QString &text)
{
    // Line feed, carriage return, next line, line and paragraph separators each end a line.
    static const QRegularExpression lineBreak(u"[\\n\\r\\x{0085}\\x{2028}\\x{2029}]"_s);
    for (const QString &piece : text.split(lineBreak)) {
        const QString line = piece.trimmed();
        if (line.isEmpty() || !line.toLower().startsWith(commandPrefix))
            continue;
        const QString command = MessageText::trimmedWhere(line.sliced(commandPrefix.size()), isQuoteOrSpace);
        if (!command.isEmpty())
            return command;
    }
    return std::nullopt;
}

bool isExitPlanModeToolName(const QString &text)
{
    const QString lowered = text.toLower();
    return lowered.contains("exit plan mode?"_L1) || lowered.contains("exitplanmode"_L1);
}

} // namespace RunFailureText
