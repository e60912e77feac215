#pragma once

// The records the timeline views take, as value types: a message (`chatMessage` in QML), a run record
// (`agentRunRecord`), a background task's notice (`taskNotificationInfo`) and a permission request
// (`permissionRequest`), named to QML by ui/timeline/timeline_types.h. A list model hands them out
// through a role; the views read the derived properties below and pass the value on to their own C++
// helpers, so no record is taken apart in script. Copies are cheap: a message shares its run record.

#include "model/chat_message.h"
#include "model/shared_value.h"

#include <QObject>
#include <QString>

struct ChatMessageValue {
    Q_GADGET
    Q_PROPERTY(QString id READ id)

public:
    ChatMessage message;

    QString id() const { return message.id; }
    bool operator==(const ChatMessageValue &) const = default;
};

struct AgentRunValue {
    Q_GADGET
    Q_PROPERTY(QString runID READ runID)

public:
    SharedValue<AgentRunRecord> record;

    QString runID() const { return record->runID; }
    bool operator==(const AgentRunValue &) const = default;
};

// The notice and what its card shows of it.
struct TaskNotificationValue {
    Q_GADGET
    Q_PROPERTY(bool isCompleted READ isCompleted)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString statusLabel READ statusLabel)
    Q_PROPERTY(QString detail READ detail)
    Q_PROPERTY(QString durationText READ durationText)
    Q_PROPERTY(QString tokensText READ tokensText)
    Q_PROPERTY(QString toolsText READ toolsText)

public:
    ChatMessage::TaskNotificationInfo info;

    // The status is exactly "completed" (case and blanks count).
    bool isCompleted() const;
    // The agent's name from the summary ("Sub-agent" when there is none).
    QString title() const;
    // "Done" when completed; else the trimmed status with each word capitalised, "Running" when blank.
    QString statusLabel() const;
    // The summary when it is not blank, else the result, exactly as stored; empty: no detail line.
    QString detail() const;
    // "59s", "2m 5s"; empty when the duration is absent or not a number.
    QString durationText() const;
    // "<tokens> tokens", "<tool uses> tools"; empty when absent.
    QString tokensText() const;
    QString toolsText() const;

    bool operator==(const TaskNotificationValue &) const = default;
};

// A permission the agent asked for, as its message carries it.
struct PermissionRequestValue {
    Q_GADGET
    Q_PROPERTY(QString command READ command)
    Q_PROPERTY(QString requestID READ requestID)
    Q_PROPERTY(bool isPending READ isPending)
    Q_PROPERTY(bool showsCommand READ showsCommand)

public:
    ChatMessage::PermissionRequest request;

    QString command() const { return request.command; }
    // Empty when the message names no request.
    QString requestID() const { return request.requestID.value_or(QString()); }
    // Still waiting for an answer: it names a request and is not resolved.
    bool isPending() const { return request.requestID.has_value() && !request.resolved; }
    // The command block shows unless the command is blank.
    bool showsCommand() const { return !request.command.trimmed().isEmpty(); }

    bool operator==(const PermissionRequestValue &) const = default;
};
