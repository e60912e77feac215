#include "storage/transcript_phrases.h"

#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/prompt_literals.h"
#include "storage/detail/transcript_text.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

bool isInterruptionMarker(const QString &userText)
{
    const QString text = userText.trimmed();
    return text.startsWith("[Request interrupted by user"_L1) && text.endsWith(u']') && !text.contains(u'\n');
}

std::optional<QString> relayTargetAgentID(const QString &userText)
{
    const QString text = userText.trimmed();
    if (!text.contains(PromptLiterals::subagentRelayOpen))
        return std::nullopt;
    return TranscriptText::trimmedTextBetween(
        text, QString(PromptLiterals::relayAgentIdOpen), QString(PromptLiterals::relayAgentIdClose));
}

namespace {

bool containsAny(const QString &text, std::initializer_list<QStringView> phrases)
{
    return std::ranges::any_of(phrases, [&](QStringView phrase) { return text.contains(phrase); });
}

} // namespace

bool isRelayAcknowledgement(const QString &assistantText)
{
    const QString text = assistantText.trimmed().toLower();
    if (text.size() >= 200)
        return false;
    if (text == u"message sent. i\u2019ll be notified when the agent responds."
        || text == u"message sent. you\u2019ll be notified when the agent responds.")
        return true;
    if (text.contains(u"message sent") && text.contains(u"agent"))
        return true;
    if (containsAny(text, { u"message relayed", u"relayed to the subagent", u"relayed to the agent" }))
        return true;
    if (containsAny(text, { u"sendmessage", u"send message" })
        && containsAny(text, { u"sent", u"relayed", u"forwarded" }))
        return true;
    return text.contains(u"notified when") && containsAny(text, { u"respond", u"complet", u"agent" });
}

bool isRelayedAgentResponse(const QString &assistantText)
{
    static constexpr std::array prefixes{ u"the agent responded:", u"the subagent responded:", u"the agent replied:",
        u"the subagent replied:", u"agent response:", u"subagent response:" };
    const QString text = assistantText.trimmed().toLower();
    return std::ranges::any_of(prefixes, [&](const char16_t *prefix) { return text.startsWith(QStringView(prefix)); });
}

bool isApprovalRequestText(const QString &assistantText)
{
    return PlainText::lowerCasedContainsAny(assistantText,
        { "this action requires your approval"_L1, "needs your approval"_L1, "need your approval"_L1,
            "permission settings"_L1, "blocked by permission"_L1, "please grant access"_L1, "please approve"_L1,
            "file access is restricted"_L1, "restricted to the project directory"_L1,
            "outside my allowed working directory"_L1, "outside the allowed directories"_L1 });
}

bool isClarificationAnswer(const QString &userText)
{
    const QString text = MessageText::normalizedComparisonText(userText);
    return text.startsWith(PromptLiterals::clarificationAnswerPrefix)
        && text.contains(PromptLiterals::clarificationMyAnswerMarker);
}

QString clarificationAnswerOf(const QString &userText)
{
    const qsizetype at = userText.lastIndexOf(PromptLiterals::clarificationMyAnswer.trimmed(), -1, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    return userText.sliced(at + PromptLiterals::clarificationMyAnswer.trimmed().size()).trimmed();
}

QString normalizedMessageKey(const QString &text)
{
    return PlainText::collapseWhitespace(QStringView(text).trimmed()).toLower();
}

} // namespace ClaudeStorageService
