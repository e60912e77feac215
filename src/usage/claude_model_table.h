#pragma once

#include "usage/claude_cost_statistics.h"
#include "usage/claude_usage_entries.h"

#include <QString>

#include <vector>

// The distinct models of usage entries as the statistics group them, each worked out once: its key
// (the id lower-cased, so that ids differing in case share one), display name and prices. An
// absent model and an empty one count as one, whose figures come from whichever comes first.
class ClaudeModelTable
{
public:
    struct Model {
        QString key;
        QString name;
        APICostRates rates;
        qint32 keyIndex = 0; // of the key among the keyCount() distinct keys
    };

    explicit ClaudeModelTable(const ClaudeUsageEntries &entries);

    qsizetype keyCount() const { return m_keyCount; }
    // The model of an entry by its model index (ClaudeUsageEntries::modelIndex, -1 for none).
    const Model &of(qint32 modelIndex) const { return m_models[size_t(m_modelOf[size_t(modelIndex + 1)])]; }

private:
    std::vector<qint32> m_modelOf; // by model index + 1, into m_models
    std::vector<Model> m_models;
    qsizetype m_keyCount = 0;
};
