#include "runs/subagent_nicknames.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace SubagentNicknames {

const QStringList &pool()
{
    static const QStringList names{
        u"Alder"_s,
        u"Aspen"_s,
        u"Acacia"_s,
        u"Banyan"_s,
        u"Baobab"_s,
        u"Beech"_s,
        u"Birch"_s,
        u"Buckeye"_s,
        u"Catalpa"_s,
        u"Cedar"_s,
        u"Chestnut"_s,
        u"Cypress"_s,
        u"Dogwood"_s,
        u"Ebony"_s,
        u"Elm"_s,
        u"Fir"_s,
        u"Ginkgo"_s,
        u"Hawthorn"_s,
        u"Hazel"_s,
        u"Hemlock"_s,
        u"Hickory"_s,
        u"Holly"_s,
        u"Juniper"_s,
        u"Larch"_s,
        u"Laurel"_s,
        u"Linden"_s,
        u"Magnolia"_s,
        u"Mahogany"_s,
        u"Maple"_s,
        u"Mulberry"_s,
        u"Myrtle"_s,
        u"Oak"_s,
        u"Olive"_s,
        u"Pine"_s,
        u"Poplar"_s,
        u"Redwood"_s,
        u"Rowan"_s,
        u"Sassafras"_s,
        u"Sequoia"_s,
        u"Spruce"_s,
        u"Sumac"_s,
        u"Sycamore"_s,
        u"Tamarack"_s,
        u"Teak"_s,
        u"Tupelo"_s,
        u"Walnut"_s,
        u"Willow"_s,
        u"Wisteria"_s,
        u"Yew"_s,
    };
    return names;
}

int nextSubagentColorIndex(const QSet<int> &colorsInUse)
{
    QList<int> free;
    for (int index = 0; index < colorCount; ++index) {
        if (!colorsInUse.contains(index))
            free.append(index);
    }
    QRandomGenerator *random = QRandomGenerator::global();
    if (free.isEmpty())
        return random->bounded(colorCount);
    return free.at(random->bounded(static_cast<int>(free.size())));
}

Nickname nextSubagentNickname(const QSet<QString> &nicknamesInUse, const QSet<int> &colorsInUse)
{
    const int colorIndex = nextSubagentColorIndex(colorsInUse);
    QRandomGenerator *random = QRandomGenerator::global();

    QStringList free;
    for (const QString &name : pool()) {
        if (!nicknamesInUse.contains(name))
            free.append(name);
    }
    if (!free.isEmpty())
        return { free.at(random->bounded(static_cast<int>(free.size()))), colorIndex };

    for (qsizetype number = 2;; ++number) {
        QStringList shuffled = pool();
        std::shuffle(shuffled.begin(), shuffled.end(), *random);
        for (const QString &name : std::as_const(shuffled)) {
            const QString candidate = name + u' ' + QString::number(number);
            if (!nicknamesInUse.contains(candidate))
                return { candidate, colorIndex };
        }
    }
}

} // namespace SubagentNicknames
