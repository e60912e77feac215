#pragma once

#include "model/skill_library_item.h"
#include "skills/skill_interface_metadata.h"
#include "skills/skill_roots.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The skills installed for both agents on this machine. A skill is a folder holding a SKILL.md
// (markdown with an optional front matter of `name` and `description`), optionally described
// further by agents/openai.yaml. Folders directly in a root are personal skills, folders inside a
// root's ".system" folder system skills.
//
// Stateless and synchronous; callable from any thread. Reading never fails to the caller: what
// cannot be read is left out. Only regular files are read, so a FIFO or device under a skill's
// file names never blocks a scan.
namespace LocalSkillCatalog {

struct LocatedSkillDirectory {
    QString path; // absolute, no trailing slash
    SkillSource source = SkillSource::Personal; // Personal or System

    bool operator==(const LocatedSkillDirectory &) const = default;
};

// The skills of both roots (Claude Code's first), one per slug (the first met wins), sorted by
// display name (locale-aware, ignoring case; equal names keep the order they were met in).
QList<SkillLibraryItem> loadInstalledSkills(const SkillRoots &roots = SkillRoots::inHome());

// The root's candidate folders in scan order: entries sorted by name (locale-aware, ignoring
// case), ".system" opened in place, other hidden entries and links skipped. None when the root
// cannot be listed.
QList<LocatedSkillDirectory> locateSkillDirectories(const QString &root);

// The folder's item; none when it holds no SKILL.md.
std::optional<SkillLibraryItem> loadSkill(const LocatedSkillDirectory &directory);

// The folder's agents/openai.yaml; none when it is missing or unreadable.
std::optional<SkillInterfaceMetadata> loadInterfaceMetadata(const QString &folder);

// Markdown readers, also used on downloaded files.
std::optional<QString> frontMatterValue(const QString &key, const QString &markdown);
QString markdownBody(const QString &markdown);
std::optional<QString> firstHeading(const QString &markdown); // of the body
std::optional<QString> summaryLine(const QString &markdown); // the body's first plain line

// A path written in a skill's metadata: a web address as written, or a path inside the folder
// (a leading "./" or "/" does not leave it). None for no path or only blanks.
std::optional<QUrl> resolveAssetURL(const std::optional<QString> &path, const QString &folder);

// "gh-address-comments" → "Gh Address Comments", "ios_simulator" → "iOS Simulator".
QString humanizedName(const QString &name);

} // namespace LocalSkillCatalog
