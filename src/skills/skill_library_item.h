#pragma once

#include "model/raw_enum.h"

#include <QString>

#include <optional>

// Where an installed or offered skill comes from, in the library's order.
enum class SkillSource { Personal, System, Curated, Anthropic, LocalBridge };

template <> struct RawEnumTraits<SkillSource> {
    static constexpr std::array<std::pair<SkillSource, QStringView>, 5> values{ {
        { SkillSource::Personal, u"personal" },
        { SkillSource::System, u"system" },
        { SkillSource::Curated, u"curated" },
        { SkillSource::Anthropic, u"anthropic" },
        { SkillSource::LocalBridge, u"localBridge" },
    } };
};

// "Personal", "System", "OpenAI Curated", "Anthropic", "Local Bridge": shown to the user and
// written into the prompts of runs that use the skill.
QString displayLabel(SkillSource source);

// One skill of the skills library, as far as runs use it: its name, where its instructions are
// and where it comes from.
struct SkillLibraryItem {
    QString id; // unique in a list ("installed:<folder>", ...); a message remembers its skills by it
    QString slug; // the skill's folder name, lower-cased
    QString displayName;
    std::optional<QString> markdownPath; // the skill's SKILL.md
    std::optional<QString> directoryPath; // the skill's folder
    SkillSource source = SkillSource::Personal;
    QString summary; // one line about what the skill does

    bool operator==(const SkillLibraryItem &) const = default;
};

// Whether the slug names the computer-use skill: trimmed, lower-cased and with "_" as "-", it is
// "computer-use" or "computeruse".
bool isComputerUseSlug(const QString &slug);
