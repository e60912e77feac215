// The texts a send adds to a run besides the user's words (Gauntlet block, hand-off block, in-app
// system prompt, relay environment) and the labels of a new run's record.

#include "model/prompt_literals.h"
#include "model/visible_characters.h"
#include "platform/app_paths.h"
#include "runs/run_prompt.h"

using namespace Qt::StringLiterals;

namespace RunPrompt {

namespace {

constexpr qsizetype handoffLineLimit = 2400;
constexpr qsizetype handoffTranscriptLimit = 24000;

QString withoutObjectReplacement(QString text)
{
    return text.remove(QChar(0xFFFC)).trimmed();
}

} // namespace

QString gauntletInstructionBlock()
{
    static const QString block = QStringList{
        PromptLiterals::gauntletOpen,
        u"This request is running in Gauntlet mode: treat the user's goal as a long-running,"_s,
        u"high-compute agentic assignment, not a one-pass answer."_s,
        QString(),
        u"First decide whether the goal and its quality bar are concrete enough to inspect."_s,
        u"If a missing reference image, link, example, test, metric, or product decision would"_s,
        u"materially change the result, ask only the concise clarifying question needed before"_s,
        u"beginning. Otherwise start immediately. When the user has not supplied a reference,"_s,
        u"find a concrete high-quality comparison or define an equally inspectable benchmark"_s,
        u"before judging subjective work."_s,
        QString(),
        u"Give a lead agent the goal and the strongest inspectable quality bar available. Let it"_s,
        u"choose the approach and divide the work into the smallest parts that can be improved"_s,
        u"and judged independently. Spawn subagents for meaningful parts of the work instead of"_s,
        u"handling every part in one pass. For every important part, spawn a capable builder"_s,
        u"subagent and a separate, highly critical reviewer subagent with fresh context. Critic"_s,
        u"subagents must inspect the real artifact\u2014running UI, pixels, tests, output, or finished"_s,
        u"writing\u2014compare it directly with the bar, identify the largest remaining gap, and send"_s,
        u"that gap back for another build round. Never let a builder subagent grade its own work."_s,
        u"When two plausible versions can be compared fairly, spawn a fresh critic subagent for a"_s,
        u"blind A/B critique so reputation or implementation history cannot bias the verdict."_s,
        QString(),
        u"Keep looping without an arbitrary round limit until the artifact meets the bar, the"_s,
        u"user stops the run, or the same genuine blocker has been proven repeatedly. Maintain"_s,
        u"a compact, inspectable progress record when the run is long. After major parallel"_s,
        u"waves, spawn a fresh integration subagent and a highly critical integration reviewer to"_s,
        u"make the parts feel like one coherent result."_s,
        u"Do not narrate this wrapper back to the user; simply carry out the Gauntlet."_s,
        PromptLiterals::gauntletClose,
        QString(),
        PromptLiterals::gauntletGoalMarker,
    }.join(u'\n') + u'\n';
    return block;
}

QString inAppSystemPrompt()
{
    static const QString prompt = [] {
        const QString metadataFile = AppPaths::dataPath(u"thread-metadata.json"_s);
        const QString first = QStringList{
            u"You are running inside Corvane, a desktop application for working with Claude Code."_s,
            u"Corvane stores thread metadata (names, subagent nicknames) in a separate file at %1."_s.arg(metadataFile),
            u"Do not modify this file."_s,
            u"When spawning subagents, Corvane will automatically discover them from the {sessionID}/subagents/ "
            "directory and display them in the sidebar with nicknames and colors."_s,
            u"Subagent .meta.json companion files (containing agentType and description) are used by Corvane to show "
            "descriptive titles for each subagent thread."_s,
        }.join(u' ') + u"\n\n"_s;
        const QString second = QStringList{
            u"In-thread visualizations: Corvane renders a fenced code block with the language `corvane-viz` as live, "
            "self-contained HTML (inline <svg>, <style> and <script> are all allowed) in a sandboxed iframe at the "
            "full message width (about 700px) with automatic height and a transparent background."_s,
            u"When a chart, dashboard, timeline, diagram or interactive explainer communicates data or structure "
            "better than prose, use one."_s,
            u"For simple tabular data, prefer a normal markdown table, which Corvane already styles."_s,
            u"Write the block's body as bare HTML (no <html>/<head> needed)."_s,
            u"Lead with a headline that states the takeaway (`.cv-title`) and a one-line `.cv-subtitle`."_s,
            u"Rules: hand-written SVG and vanilla JS only, no external libraries, fonts or network requests; no `vh` "
            "units, fixed heights, or a body background; keep it under about 1200px tall."_s,
            u"Theme: never hard-code colors."_s,
            u"Use the Corvane CSS variables so the visualization matches the app in light and dark mode and the "
            "user's reasoning tone (blue gradient, or purple at max effort): --cv-fg, --cv-fg-muted, --cv-fg-subtle, "
            "--cv-grid, --cv-border, --cv-surface, --cv-accent, --cv-accent-2, --cv-accent-gradient, --cv-series-1 "
            "\u2026 --cv-series-8 (categorical, in order), --cv-ramp-1 \u2026 --cv-ramp-5 (sequential, low to high), "
            "--cv-positive, --cv-negative, --cv-warning, --cv-font, --cv-mono."_s,
            u"In SVG, apply them through `style` or CSS (style=\"fill: var(--cv-series-1)\"), not presentation "
            "attributes."_s,
            u"Built-in classes: .cv-title, .cv-subtitle, .cv-section (spaced block), .cv-stats > .cv-stat > "
            ".cv-stat-value (+ .cv-accent for a gradient figure) + .cv-stat-label (KPI row), .cv-legend with <i "
            "style=\"background: var(--cv-series-1)\"></i> swatches, .cv-grid on gridlines, .cv-card, .cv-pill, "
            ".cv-up / .cv-down."_s,
            u"A global `cv` helper exists: cv.color(i) and cv.colors (resolved series colors), cv.ramp(t) (0\u20131 "
            "\u2192 sequential color, for heatmaps), cv.fmt(n, {compact, percent, digits}), cv.scale([d0, d1], [r0, "
            "r1]) with .invert, cv.ticks(min, max, count), cv.el(tag, attrs, parent) (creates SVG or HTML; attrs "
            "support text, html, style objects and on<event> handlers), cv.tooltip.show(html, mouseEvent) / "
            "cv.tooltip.hide(), and cv.resize()."_s,
            u"Prefer thin marks, generous whitespace, hairline gridlines, direct labels over legends where possible, "
            "and hover tooltips for detail."_s,
            u"Close the fence when done."_s,
        }.join(u' ');
        return first + second;
    }();
    return prompt;
}

QString handoffTranscript(const QList<ChatMessage> &messages)
{
    QStringList lines;
    qsizetype total = 0;
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role != ChatMessage::Role::User && it->role != ChatMessage::Role::Assistant)
            continue;
        const AgentRunRecord *record = it->agentRun();
        QString text = withoutObjectReplacement(record ? record->finalSummary : it->text);
        if (text.isEmpty())
            continue;
        if (VisibleCharacters::count(text) > handoffLineLimit)
            text = VisibleCharacters::prefix(text, handoffLineLimit) + u'\u2026';
        const QString line = (it->role == ChatMessage::Role::User ? u"User: "_s : u"Assistant: "_s) + text;
        const qsizetype length = VisibleCharacters::count(line);
        if (total + length > handoffTranscriptLimit)
            break;
        lines.prepend(line);
        total += length;
    }
    return lines.join(u"\n\n"_s);
}

QString providerHandoffPrompt(
    const QString &threadID, AIProvider threadProvider, const QString &transcript, const QString &prompt)
{
    if (transcript.isEmpty())
        return prompt;
    return PromptLiterals::handoffOpen + PromptLiterals::handoffSourceThreadOpen + threadID
        + PromptLiterals::handoffSourceThreadClose
        + u"You are continuing an ongoing conversation that was previously handled by another AI assistant ("_s
        + providerDisplayName(threadProvider)
        + u"). The transcript so far is below. Continue seamlessly as the assistant: keep the same context, project "
          "state, and tone. Do not mention this handoff, do not re-introduce yourself, and do not summarize the "
          "transcript back to the user.\n\nConversation so far:\n"_s
        + transcript + u'\n' + PromptLiterals::handoffClose + u"\n\n"_s + prompt;
}

QHash<QString, QString> relayEnvironment(const std::optional<QString> &relayTarget)
{
    if (!relayTarget || relayTarget->isEmpty())
        return {};
    return { { u"CLAUDE_CODE_EXPERIMENTAL_AGENT_TEAMS"_s, u"1"_s } };
}

bool usedComputerUseSkill(const QList<ChatMessage> &messages)
{
    return std::any_of(messages.cbegin(), messages.cend(), [](const ChatMessage &message) {
        return std::any_of(message.selectedSkills.cbegin(), message.selectedSkills.cend(),
            [](const ChatMessage::SelectedSkill &skill) { return isComputerUseSlug(skill.slug); });
    });
}

std::optional<QString> runReasoningLabel(
    const ClaudeModelOption &option, ChatExecutionMode mode, bool reasoningEnabled, ClaudeEffort effort)
{
    if (mode == ChatExecutionMode::Gauntlet)
        return u"Gauntlet"_s;
    const AIProvider provider = providerForModelID(option.id);
    if (isKimi(provider)) {
        if (isKimiThreeModel(option.id)) {
            if (!reasoningEnabled)
                return u"Off"_s;
            return provider == AIProvider::KimiModal ? u"On"_s : u"Max"_s;
        }
        return u"Thinking"_s;
    }
    if (!option.supportedEfforts.isEmpty())
        return displayName(effort);
    return std::nullopt;
}

std::optional<QString> runReasoningTint(const ClaudeModelOption &option, ClaudeEffort effort, bool reasoningEnabled)
{
    if (option.supportedEfforts.isEmpty())
        return std::nullopt;
    return option.reasoningLevel(effort, reasoningEnabled) >= 1.0 ? u"purple"_s : u"blue"_s;
}

} // namespace RunPrompt
