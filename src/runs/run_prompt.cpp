#include "runs/run_prompt.h"

#include "model/prompt_literals.h"
#include "model/visible_characters.h"
#include "runs/file_reads.h"

using namespace Qt::StringLiterals;

namespace RunPrompt {

namespace {

QString textWithAttachments(const QString &text, const QStringList &attachmentPaths)
{
    if (attachmentPaths.isEmpty())
        return text;
    return text + PromptLiterals::attachedFilesHeader + attachmentPaths.join(u'\n');
}

} // namespace

std::optional<QString> skillInstructionBlock(const SkillLibraryItem &skill)
{
    if (!skill.markdownPath)
        return std::nullopt;
    const auto content = FileReads::readUtf8File(*skill.markdownPath);
    if (!content)
        return std::nullopt;
    QString instructions = content->trimmed();
    if (instructions.isEmpty())
        return std::nullopt;
    constexpr int limit = PromptLiterals::skillInstructionsCharacterLimit;
    if (VisibleCharacters::count(instructions) > limit)
        instructions = VisibleCharacters::prefix(instructions, limit) + PromptLiterals::skillInstructionsTruncated;
    const QString path = skill.directoryPath.value_or(*skill.markdownPath);
    return PromptLiterals::skillBlockName + skill.displayName + PromptLiterals::skillBlockSource
        + displayLabel(skill.source) + PromptLiterals::skillBlockPath + path + PromptLiterals::skillBlockInstructions
        + instructions;
}

QString composeUserPrompt(
    const QString &text, const QStringList &attachmentPaths, const QList<SkillLibraryItem> &skills)
{
    const QString request = textWithAttachments(text, attachmentPaths);
    QStringList blocks;
    for (const SkillLibraryItem &skill : skills) {
        if (auto block = skillInstructionBlock(skill))
            blocks.append(std::move(*block));
    }
    if (blocks.isEmpty())
        return request;
    QStringList names;
    names.reserve(skills.size());
    for (const SkillLibraryItem &skill : skills)
        names.append(skill.displayName);
    return PromptLiterals::selectedSkillsLead + names.join(PromptLiterals::selectedSkillNameSeparator)
        + PromptLiterals::selectedSkillsInstruction + blocks.join(PromptLiterals::skillBlockSeparator)
        + PromptLiterals::userRequestHeader + request;
}

QString composePrompt(const PromptParts &parts)
{
    QString prompt = composeUserPrompt(parts.text, parts.attachmentPaths, parts.skills);
    if (parts.gauntlet)
        prompt = gauntletInstructionBlock() + prompt;
    if (parts.handoff)
        return providerHandoffPrompt(
            parts.handoff->threadID, parts.handoff->threadProvider, parts.handoff->transcript, prompt);
    if (parts.relayTarget && !parts.relayTarget->isEmpty())
        return subagentRelayPrompt(*parts.relayTarget, prompt);
    return prompt;
}

QString subagentRelayPrompt(const QString &agentID, const QString &message)
{
    const QString id = agentID.trimmed();
    const QString body = message.trimmed();
    if (id.isEmpty() || body.isEmpty())
        return message;
    return PromptLiterals::subagentRelayOpen + u'\n' + PromptLiterals::relayAgentIdOpen + id
        + PromptLiterals::relayAgentIdClose + u'\n' + PromptLiterals::relayUserMessageOpen + u'\n' + body + u'\n'
        + PromptLiterals::relayUserMessageClose + u'\n' + PromptLiterals::subagentRelayClose
        + PromptLiterals::subagentRelayInstruction;
}

QString approvalInstruction()
{
    return u"If a command is blocked because it needs approval or because the target path is outside the currently "
           u"allowed directories, stop immediately and ask for approval before proposing alternatives.\n"
           u"Include this exact sentence: \""_s
        + PromptLiterals::approvalRequiredSentence + u"\"\nInclude one line exactly in this format: \""_s
        + PromptLiterals::approvalCommandLinePrefix
        + u"<exact command>\".\nIf the blocker is file or directory access, still include the exact command you "
          u"intended to run.\nDo not continue until approval is granted."_s;
}

std::optional<QString> approvalInstructionText(
    ToolPermissionMode mode, const std::optional<QString> &baseAppendedSystemPrompt)
{
    QStringList pieces;
    if (needsApprovalBridge(mode))
        pieces.append(approvalInstruction());
    if (baseAppendedSystemPrompt)
        pieces.append(*baseAppendedSystemPrompt);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(u"\n\n"_s);
}

QString clarificationAnswerText(const QList<PlanUserQuestion> &questions, const QString &answer)
{
    if (questions.isEmpty())
        return answer;
    const QString header = questions.first().header.trimmed();
    const QString question = questions.first().question.trimmed();
    if (header.isEmpty())
        return PromptLiterals::clarificationAnswerPlain + question + PromptLiterals::clarificationMyAnswer + answer;
    return PromptLiterals::clarificationAnswerWithHeaderOpen + header
        + PromptLiterals::clarificationAnswerWithHeaderClose + question + PromptLiterals::clarificationMyAnswer
        + answer;
}

QString planQuestionSignature(const PlanUserQuestion &question)
{
    QStringList labels;
    labels.reserve(question.options.size());
    for (const PlanUserQuestionOption &option : question.options)
        labels.append(option.label.trimmed().toLower());
    return question.header.trimmed().toLower() + u"||"_s + question.question.trimmed().toLower() + u"||"_s
        + labels.join(u'|');
}

QString planQuestionsSignature(const PlanUserInputRequest &request)
{
    QStringList signatures;
    signatures.reserve(request.questions.size());
    for (const PlanUserQuestion &question : request.questions)
        signatures.append(planQuestionSignature(question));
    return signatures.join(u"###"_s);
}

} // namespace RunPrompt
