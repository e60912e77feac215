#pragma once

#include <QString>
#include <QStringList>

// The two agents' skill folders: `~/.claude/skills` (Claude Code) and `~/.codex/skills` (Codex).
struct SkillRoots {
    QString claude;
    QString codex;

    bool operator==(const SkillRoots &) const = default;

    // Under the user's home folder as it is now (QDir::homePath()).
    static SkillRoots inHome();

    // The order in which installed skills are read: Claude Code's first, so its copy of a skill
    // present in both wins.
    QStringList readOrder() const { return { claude, codex }; }
    // The order in which skills are written: Codex's first.
    QStringList writeOrder() const { return { codex, claude }; }
};
