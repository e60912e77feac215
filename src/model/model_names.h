#pragma once

#include "model/ai_provider.h"

#include <QString>
#include <QStringView>

#include <optional>

// The names people read for the models the agents run, and the provider a model's name tells: one
// rule for the model picker, the run and subagent views, the transcript page, the composer's cards
// and the usage statistics. Pure; any thread.
namespace ModelNames {

// The family and version a Claude model id names. The id's words are its runs of letters and
// digits, case ignored; the family is the first word that is "fable", "opus", "sonnet" or "haiku";
// the version is the one or two number words of at most 99 right after it, else right before it (a
// date is no version). "Opus 4.5" for "claude-opus-4-5-20251101", "claude_opus_4_5",
// "anthropic/claude-opus-4.5"; "Sonnet 3.7" for "claude-3-7-sonnet-20250219"; "Sonnet" for
// "sonnet". Absent when no word names a family.
std::optional<QString> claudeFamilyName(QStringView modelID);

// A lower-case "gpt-..." model id as its display name: split at "-" (empty pieces dropped), the
// pieces "gpt", "mini", "nano" and "codex" written "GPT", "Mini", "Nano" and "Codex", joined by "-"
// ("gpt-5.1-codex-mini" reads "GPT-5.1-Codex-Mini").
QString gptDisplayName(const QString &lowerModelID);

// The name of the model a run or a subagent ran on, as its views show it: claudeFamilyName, else for
// an id that starts "gpt-" (case ignored) gptDisplayName, else the id itself; the id trimmed first.
// Absent for no id and a blank one.
std::optional<QString> displayName(const std::optional<QString> &modelID);

// The provider a model label names, for badges: "kimi" anywhere is Kimi; "gpt" or "codex" anywhere,
// or a start "o1", "o3" or "o4", is Codex; "claude" or a Claude family name anywhere is Claude
// (case ignored); none otherwise.
std::optional<AIProvider> providerOfLabel(const QString &label);

} // namespace ModelNames
