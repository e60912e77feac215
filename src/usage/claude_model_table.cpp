#include "usage/claude_model_table.h"

#include <QHash>

ClaudeModelTable::ClaudeModelTable(const ClaudeUsageEntries &entries)
{
    const QList<QString> &ids = entries.models();
    m_modelOf.assign(size_t(ids.size()) + 1, -1);
    QHash<QString, qint32> keys;
    qint32 blank = -1;
    const auto add = [&](const std::optional<QString> &id) {
        const QString name = ClaudeCostStatistics::modelDisplayName(id);
        Model model{ id ? id->toLower() : name.toLower(), name, ClaudeCostStatistics::apiCostRates(id) };
        model.keyIndex = keys.value(model.key, qint32(m_keyCount));
        if (model.keyIndex == m_keyCount) {
            keys.insert(model.key, model.keyIndex);
            ++m_keyCount;
        }
        m_models.push_back(std::move(model));
        return qint32(m_models.size() - 1);
    };
    // In entry order, for the blank model's sake.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qint32 index = entries.modelIndex(i);
        qint32 &model = m_modelOf[size_t(index + 1)];
        if (model >= 0)
            continue;
        const std::optional<QString> id = index >= 0 ? std::optional(ids[index]) : std::nullopt;
        if (id && !id->isEmpty()) {
            model = add(id);
        } else {
            if (blank < 0)
                blank = add(id);
            model = blank;
        }
    }
}
