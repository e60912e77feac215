#include "skills/skill_roots.h"

#include <QDir>

using namespace Qt::StringLiterals;

SkillRoots SkillRoots::inHome()
{
    const QString home = QDir::homePath();
    return { home + u"/.claude/skills"_s, home + u"/.codex/skills"_s };
}
