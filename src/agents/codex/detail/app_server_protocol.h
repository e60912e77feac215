#pragma once

#include "agents/codex/app_server_runner.h"
#include "agents/codex/codex_event.h"
#include "agents/codex/detail/app_server_run.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The line protocol of `codex app-server`: one JSON object per line each way, without a "jsonrpc"
// member. The run starts with initialize, then the notification initialized and thread/start (or
// thread/resume), then turn/start; the dispatcher below reads the server's answers and drives
// those steps.
namespace CodexCLIService {

// The ids of the three handshake requests of a run.
inline constexpr qint64 initializeRequestID = 1;
inline constexpr qint64 threadRequestID = 2;
inline constexpr qint64 turnRequestID = 3;

// What the dispatcher keeps of a run while it reads its lines (reading thread only).
struct AppServerRunCells {
    // A turn/completed of the run's own thread was handled.
    bool completed = false;
    // The first failure text; it ends the reading.
    std::optional<QString> protocolError;
    // The changes of every file-change item seen, by item id, for the approvals that name the item.
    QHash<QString, QJsonArray> fileChangesByItem;
    ThreadRoutingState routing;
};

// The approval policy and sandbox the server runs the turn with.
QString approvalPolicy(ToolPermissionMode mode);
QString sandboxMode(ToolPermissionMode mode);

QJsonObject initializeParams();
// The parameters of thread/start, or of thread/resume when the turn resumes a thread.
QJsonObject threadRequestParams(const AppServerTurn &turn);
QJsonObject turnStartParams(const AppServerTurn &turn, const QString &threadID);

// A response id: a number, or a string holding a decimal integer (an optional sign, then digits)
// that fits 64 bits.
std::optional<qint64> requestID(const QJsonValue &value);
// The failure of a response with an `error` object: its message, else a generic sentence.
std::optional<QString> responseErrorMessage(const QJsonObject &response);

// Handles one line of the server's output: answers the handshake's responses with its next step,
// keeps the turn's ids on the run, turns notifications into events and approval requests into
// pending approvals. True when the turn is over (completed, failed, or a step of it failed) and
// reading should stop. Events go to `onEvent` with no lock held.
bool handleAppServerMessage(QByteArrayView line, const CodexEventHandler &onEvent, AppServerRunCells &cells,
    AppServerRun &run, const AppServerTurn &turn);

} // namespace CodexCLIService
