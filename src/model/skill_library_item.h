#pragma once

#include "model/raw_enum.h"

#include <QString>
#include <QUrl>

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

// One skill of the skills library: a skill installed in one of the agents' skill folders, a skill
// of a remote catalog that can be installed, or the application's own computer-use skill. A plain
// value: a changed skill is a new item.
//
// The local fields are set only for a skill on this machine, and then name its SKILL.md and its
// folder; the three remote fields are all set (the skill can be downloaded) or all absent.
struct SkillLibraryItem {
    QString id; // unique in a list ("installed:<folder>", ...); a message remembers its skills by it
    QString slug; // the skill's folder name, lower-cased
    QString displayName;
    std::optional<QUrl> iconURL; // a file or web address
    std::optional<QUrl> sourceURL; // where the skill comes from, opened for the user
    std::optional<QString> markdownPath; // the skill's SKILL.md
    std::optional<QString> directoryPath; // the skill's folder
    std::optional<QString> remoteRepository; // "owner/name"
    std::optional<QString> remotePath; // the skill's folder inside that repository
    std::optional<QString> remoteRef; // what to download: the commit the catalog was listed at
    SkillSource source = SkillSource::Personal;
    QString summary; // one line about what the skill does

    bool operator==(const SkillLibraryItem &) const = default;

    // The order of the remote catalogs: display name ascending (locale-aware, ignoring case), then
    // the label of the source. Items equal in both have no order between them.
    static bool catalogOrder(const SkillLibraryItem &first, const SkillLibraryItem &second);
};

size_t qHash(const SkillLibraryItem &item, size_t seed = 0);

// Compares names as a person sorts them: locale-aware, ignoring case.
int compareSkillNames(const QString &first, const QString &second);

// Whether the slug names the computer-use skill: trimmed, lower-cased and with "_" as "-", it is
// "computer-use" or "computeruse".
bool isComputerUseSlug(const QString &slug);
