#pragma once

#include "model/chat_message.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Undoing the scaffolding Corvane and the agents put around what the user typed, so that a user
// message read back from a transcript shows as it was written: hand-off and Gauntlet wrappers, the
// selected-skills preamble, the attachment list and an IDE-context preamble come off; the chosen
// skills and attached paths are recovered. All pure; a text without scaffolding passes unchanged
// apart from trimming.
namespace ClaudeStorageService {

// A message that Codex injected (environment, permissions, a skill body or the note it leaves for an
// interrupted turn), not one the user sent.
bool isInjectedContextMessage(const QString &text);

// What the user typed, out of the stored prompt text (may be empty).
QString userMessageDisplayText(const QString &storedText);

struct AttachedFilesSplit {
    QString body; // everything before the attachment list, untrimmed
    QStringList paths; // in order, blank lines dropped

    bool operator==(const AttachedFilesSplit &) const = default;
};
AttachedFilesSplit splitAttachedFiles(const QString &text);

// The skills the user picked for the message, rebuilt from the preamble (ids
// "transcript-selected-skill-<slug>"); empty when the text has no preamble.
QList<ChatMessage::SelectedSkill> transcriptSelectedSkills(const QString &storedText);

// The display names of the selected skills a preamble names, first occurrence of each kept.
QStringList selectedSkillNames(const QString &text);
// Slugs that the skill blocks' front matter gives ("name:" lines), by normalised display name.
QHash<QString, QString> skillSlugsByName(const QString &text);
// A skill name as a folder-style slug: lower-case letters and digits joined by single dashes.
QString skillSlug(const QString &name);

// The goal inside a Gauntlet wrapper; any other text unchanged.
QString stripGauntletWrapper(const QString &text);

} // namespace ClaudeStorageService
