#include "runs/run_keys.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace RunKeys {

QString trimmedPairKey(const QString &first, const QString &second)
{
    return first.trimmed() + u'|' + second.trimmed();
}

QString scopedKey(const QString &key, const std::optional<QString> &scope)
{
    const QString trimmedScope = scope ? scope->trimmed() : QString();
    if (trimmedScope.isEmpty())
        return key.trimmed();
    return trimmedScope + u'|' + key.trimmed();
}

QString effectiveRunID(const AgentRunRecord &record)
{
    const QString runID = record.runID.trimmed();
    return runID.isEmpty() ? record.id.trimmed() : runID;
}

bool isApplicationRun(const AgentRunRecord &record)
{
    return !QUuid::fromString(QStringView(record.runID).trimmed()).isNull();
}

} // namespace RunKeys
