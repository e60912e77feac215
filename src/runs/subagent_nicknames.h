#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Names and colours of new subagents: a name and a palette colour no other subagent of the
// thread uses yet, when one is left.
namespace SubagentNicknames {

// The number of colours of the agent palette; a colour is stored as its index.
constexpr int colorCount = 15;

struct Nickname {
    QString nickname;
    int colorIndex = 0;
    bool operator==(const Nickname &) const = default;
};

// The 49 distinct one-word names the nicknames are drawn from.
const QStringList &pool();

// An unused pool name at random; once all are used, "<name> 2", then "<name> 3" and so on.
Nickname nextSubagentNickname(const QSet<QString> &nicknamesInUse, const QSet<int> &colorsInUse);
// An unused colour index at random, or any index once all are used.
int nextSubagentColorIndex(const QSet<int> &colorsInUse);

} // namespace SubagentNicknames
