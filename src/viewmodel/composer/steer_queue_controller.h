#pragma once

#include "model/pending_steer_instruction.h"

#include <QList>
#include <QUuid>

#include <optional>

class Conversation;
class Settings;
class Session;
class ComposerController;
class ComposingContextController;

// The queue of steer messages of the conversation on screen, as the composer's steer-queue card
// works on it: list it, take one out to send now, move one back into the composer, delete one, and switch
// queueing on or off. Queues of other conversations are never touched. No state of its own; GUI
// thread.
class SteerQueueController
{
public:
    SteerQueueController(Conversation &conversation, Session &session, Settings &settings,
        ComposingContextController &contexts, ComposerController &composer);

    // Oldest first (equal times by the ids' text); empty without a conversation.
    QList<PendingSteerInstruction> pendingSteerInstructions() const;
    // Takes the instruction out of the queue (to steer the run with it now); none when it is not
    // queued.
    std::optional<PendingSteerInstruction> takeInstruction(const QUuid &id);
    // Replaces the composer text by the instruction's prompt.
    void movePendingSteerInstructionToComposer(const QUuid &id);
    void removePendingSteerInstruction(const QUuid &id);
    // Switching queueing off keeps only the most recently queued instruction of the conversation.
    void toggleSteerQueueing();

private:
    void storeQueue(const QString &key, QList<PendingSteerInstruction> queue);

    Conversation &m_conversation;
    Session &m_session;
    Settings &m_settings;
    ComposingContextController &m_contexts;
    ComposerController &m_composer;
};
