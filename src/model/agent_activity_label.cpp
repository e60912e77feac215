#include "model/agent_activity_label.h"

#include <QLatin1StringView>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString title(AgentActivityLabel label)
{
    const QString raw = rawValue(label);
    return raw.left(1).toUpper() + raw.mid(1);
}

std::optional<AgentActivityLabel> inferActivityLabel(const QString &text)
{
    struct Group {
        AgentActivityLabel label;
        std::initializer_list<QLatin1StringView> keywords;
    };
    // Order matters: the first keyword found decides, so "summariz ... result" is summarizing and
    // "edit ... read " is editing. Keywords ending in a blank need the blank in the text.
    static const Group groups[] = {
        { AgentActivityLabel::Summarizing, { "summariz"_L1, "final response"_L1, "message_stop"_L1 } },
        { AgentActivityLabel::Validating, { "validate"_L1, "assert"_L1, "verif"_L1, "result"_L1 } },
        { AgentActivityLabel::Editing, { "apply_patch"_L1, "write"_L1, "edit"_L1, "patch"_L1, "updating "_L1 } },
        { AgentActivityLabel::Searching, { "grep"_L1, "search"_L1, "ripgrep"_L1, "scan"_L1, "glob"_L1, "find "_L1 } },
        { AgentActivityLabel::Reading, { "read "_L1, "open "_L1, "cat "_L1, "sed "_L1, "view "_L1 } },
        { AgentActivityLabel::Exploring, { "ls "_L1, "tree"_L1, "walk"_L1, "inspect"_L1, "explor"_L1 } },
        { AgentActivityLabel::Running,
            { "bash"_L1, "command"_L1, "pytest"_L1, "xcodebuild"_L1, "build"_L1, "test"_L1, "run "_L1 } },
    };
    // A path names where something is, not what is done: a folder named "test-app" or "build" says
    // nothing of the step, so the words that are paths are left out (their blanks stay).
    QString lowered = text.toLower();
    static const QRegularExpression pathWord(u"[^\\s]*/[^\\s]*"_s);
    if (lowered.contains(u'/'))
        lowered.replace(pathWord, QString());
    for (const Group &group : groups) {
        for (const QLatin1StringView keyword : group.keywords) {
            if (lowered.contains(keyword))
                return group.label;
        }
    }
    return std::nullopt;
}
