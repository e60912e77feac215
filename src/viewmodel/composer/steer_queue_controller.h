#pragma once

#include "model/pending_steer_instruction.h"

#include <QList>
#include <QUuid>

class Conversation;
class RunCommands;
class Settings;
class Session;
class ComposerController;
class ComposingContextController;

// The queue of steer messages of the conversation on screen, as the composer's steer-queue card
// works on it: list it, send one now, move one back into the composer, delete one, and switch
// queueing on or off. Queues of other conversations are never touched. No state of its own; GUI
// thread.
class SteerQueueController
{
public:
    SteerQueueController(Conversation &conversation, Session &session, Settings &settings, RunCommands &runs,
        ComposingContextController &contexts, ComposerController &composer);

    // Oldest first (equal times by the ids' text); empty without a conversation.
    QList<PendingSteerInstruction> pendingSteerInstructions() const;
    void sendPendingSteerInstruction(const QUuid &id);
    // Replaces the composer text by the instruction's prompt.
    void movePendingSteerInstructionToComposer(const QUuid &id);
    void removePendingSteerInstruction(const QUuid &id);
    // Switching queueing off keeps only the most recently queued instruction of the conversation.
    void toggleSteerQueueing();

private:
    std::optional<PendingSteerInstruction> takeInstruction(const QUuid &id);
    void storeQueue(const QString &key, QList<PendingSteerInstruction> queue);

    Conversation &m_conversation;
    Session &m_session;
    Settings &m_settings;
    RunCommands &m_runs;
    ComposingContextController &m_contexts;
    ComposerController &m_composer;
};
