// A process of its own that reads agent runs as the application does after a relaunch:
//     agent_run_store_reader <folder> <session id>
// prints the session's records as one JSON array of {runID, startedAt (with milliseconds), status,
// finalSummary}, in the order the store gives them.

#include "storage/agent_run_store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: agent_run_store_reader <folder> <session id>\n", stderr);
        return 2;
    }
    AgentRunStore store(arguments[1]);
    QJsonArray runs;
    for (const AgentRunRecord &record : store.loadRuns(arguments[2]).result()) {
        runs.append(QJsonObject{ { u"runID"_s, record.runID },
            { u"startedAt"_s, record.startedAt.toUTC().toString(Qt::ISODateWithMs) },
            { u"status"_s, rawValue(record.status) }, { u"finalSummary"_s, record.finalSummary } });
    }
    std::fputs(QJsonDocument(runs).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
