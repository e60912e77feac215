#include "viewmodel/composer/steer_queue_controller.h"

#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"

#include <algorithm>

using namespace Qt::StringLiterals;

SteerQueueController::SteerQueueController(Conversation &conversation, Session &session, Settings &settings,
    ComposingContextController &contexts, ComposerController &composer)
    : m_conversation(conversation)
    , m_session(session)
    , m_settings(settings)
    , m_contexts(contexts)
    , m_composer(composer)
{ }

QList<PendingSteerInstruction> SteerQueueController::pendingSteerInstructions() const
{
    const std::optional<QString> key = m_contexts.currentComposerContextKey();
    if (!key)
        return {};
    QList<PendingSteerInstruction> queue
        = m_conversation.state().pendingSteerInstructionsByContextKey.get().value(*key);
    std::ranges::stable_sort(queue, pendingSteerInstructionPrecedes);
    return queue;
}

void SteerQueueController::storeQueue(const QString &key, QList<PendingSteerInstruction> queue)
{
    m_conversation.setSteerQueue(key, queue);
}

std::optional<PendingSteerInstruction> SteerQueueController::takeInstruction(const QUuid &id)
{
    const std::optional<QString> key = m_contexts.currentComposerContextKey();
    if (!key)
        return std::nullopt;
    QList<PendingSteerInstruction> queue
        = m_conversation.state().pendingSteerInstructionsByContextKey.get().value(*key);
    const auto found = std::ranges::find_if(
        queue, [&id](const PendingSteerInstruction &instruction) { return instruction.id == id; });
    if (found == queue.end())
        return std::nullopt;
    PendingSteerInstruction taken = *found;
    queue.erase(found);
    storeQueue(*key, std::move(queue));
    return taken;
}

void SteerQueueController::movePendingSteerInstructionToComposer(const QUuid &id)
{
    const auto instruction = takeInstruction(id);
    if (!instruction)
        return;
    m_composer.setComposerText(instruction->prompt);
    m_session.showStatus(u"Steer message moved to composer"_s);
}

void SteerQueueController::removePendingSteerInstruction(const QUuid &id)
{
    const std::optional<QString> key = m_contexts.currentComposerContextKey();
    if (!key)
        return;
    QList<PendingSteerInstruction> queue
        = m_conversation.state().pendingSteerInstructionsByContextKey.get().value(*key);
    queue.removeIf([&id](const PendingSteerInstruction &instruction) { return instruction.id == id; });
    storeQueue(*key, std::move(queue));
}

void SteerQueueController::toggleSteerQueueing()
{
    m_settings.setSteerQueueingEnabled(!m_settings.state().isSteerQueueingEnabled.get());
    const bool enabled = m_settings.state().isSteerQueueingEnabled.get();
    if (!enabled) {
        if (const std::optional<QString> key = m_contexts.currentComposerContextKey()) {
            const QList<PendingSteerInstruction> queue
                = m_conversation.state().pendingSteerInstructionsByContextKey.get().value(*key);
            if (queue.size() >= 2)
                storeQueue(*key, { queue.last() });
        }
    }
    m_session.showStatus(enabled ? u"Queueing enabled"_s : u"Queueing disabled"_s);
}
