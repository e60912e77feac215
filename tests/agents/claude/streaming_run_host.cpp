// A stand-in for the application during one run, for the tests of what a killed application leaves:
//     streaming_run_host <project folder> <claude executable> <bridge executable> <prompt> [<attachment>]
// keeps a copy of the attachment in the attachment store when one is given, as the composer does,
// runs the prompt (naming the copy) through `claude` as the application does (the permission
// bridge included, the environment of this process handed to the CLI) and saves the running record
// to the agent-run store of the data folder at every streamed piece of the answer, as the window
// does; the finished record at the end. It prints "saved <session id>" each time it saved.

#include "agents/claude/claude_run_options.h"
#include "agents/claude/claude_streaming_run.h"
#include "storage/agent_run_store.h"
#include "storage/attachment_file_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5 && arguments.size() != 6) {
        std::fputs("usage: streaming_run_host <project folder> <claude> <bridge> <prompt> [<attachment>]\n", stderr);
        return 2;
    }
    setPermissionBridgeExecutablePath(arguments[3]);
    StreamingRunRequest request;
    request.prompt = arguments[4];
    if (arguments.size() == 6) {
        const auto copy = AttachmentFileStore::preserveAttachment(QUrl::fromLocalFile(arguments[5]));
        if (!copy)
            return 3;
        request.prompt += u"\n\nAttached file: "_s + *copy;
    }
    request.projectPath = arguments[1];
    request.options.permissionMode = ToolPermissionMode::Ask;
    request.options.permissionBridgeSessionID = u"HOST-BRIDGE"_s;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys())
        request.environmentOverrides.insert(name, environment.value(name));
    QProcessEnvironment searched;
    searched.insert(u"PATH"_s, QFileInfo(arguments[2]).absolutePath());

    AgentRunStore store;
    QMutex lock;
    AgentRunRecord record;
    record.id = record.runID = request.runID.toString(QUuid::WithoutBraces).toUpper();
    record.startedAt = QDateTime::currentDateTimeUtc();
    record.status = AgentRunStatus::Running;
    const auto onEvent = [&](const StreamingEvent &event) {
        const QMutexLocker locker(&lock);
        if (const auto *session = event.as<StreamingEvent::SessionID>())
            record.sessionID = session->id;
        const auto *delta = event.as<StreamingEvent::AssistantDelta>();
        if (!delta || !record.sessionID)
            return;
        record.finalSummary += delta->text;
        record.logEntries.append({ QUuid::createUuid().toString(QUuid::WithoutBraces), QDateTime::currentDateTimeUtc(),
            AgentRunLogKind::AssistantText, delta->text, std::nullopt });
        store.upsert(record, *record.sessionID).waitForFinished();
        std::printf("saved %s\n", qPrintable(*record.sessionID));
        std::fflush(stdout);
    };
    const auto result = sendMessageStreaming(request, onEvent, { QFileInfo(arguments[1]).absolutePath(), searched });
    if (!result || !record.sessionID)
        return 1;
    record.status = AgentRunStatus::Completed;
    record.finishedAt = QDateTime::currentDateTimeUtc();
    record.finalSummary = *result;
    store.upsert(record, *record.sessionID).waitForFinished();
    return 0;
}
