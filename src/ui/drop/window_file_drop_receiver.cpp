#include "ui/drop/window_file_drop_receiver.h"

#include "ui/drop/window_file_drop_model.h"
#include "viewmodel/composer/composer_drop.h"

#include <QDropEvent>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

WindowFileDropReceiver::WindowFileDropReceiver(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void WindowFileDropReceiver::setModel(WindowFileDropModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    if (m_model)
        m_model->setWindow(window());
    Q_EMIT modelChanged();
}

void WindowFileDropReceiver::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange && m_model)
        m_model->setWindow(value.window);
    QQuickItem::itemChange(change, value);
}

void WindowFileDropReceiver::dragEnterEvent(QDragEnterEvent *event)
{
    m_acceptsCurrentDrag = ComposerDrop::canAccept(event->mimeData());
    if (!m_acceptsCurrentDrag) {
        event->ignore();
        return;
    }
    if (m_model)
        m_model->dropTargetMoved(scenePoint(event->position()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void WindowFileDropReceiver::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_acceptsCurrentDrag) {
        event->ignore();
        return;
    }
    if (m_model)
        m_model->setPointer(scenePoint(event->position()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void WindowFileDropReceiver::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (m_model)
        m_model->dropTargetExited();
    event->accept();
}

void WindowFileDropReceiver::dropEvent(QDropEvent *event)
{
    if (!m_acceptsCurrentDrag && !ComposerDrop::canAccept(event->mimeData())) {
        event->ignore();
        return;
    }
    m_acceptsCurrentDrag = false;
    const QPointF point = scenePoint(event->position());
    const QDateTime now = m_model ? m_model->clock().now() : QDateTime::currentDateTimeUtc();
    const ComposerDrop::ReceivedDrop received = ComposerDrop::receive(event->mimeData(), now);
    if (m_model) {
        // Only a drop that attaches something flies to the composer; either way targeting ends.
        if (received.urls.isEmpty())
            m_model->settleDropTarget();
        else
            m_model->dropPerformed(point);
    }
    if (!received.problems.isEmpty()) {
        const QString message = received.problems.join(u"; "_s);
        if (m_model)
            m_model->reportProblem(message);
        Q_EMIT dropProblem(message);
    }
    if (received.urls.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The composer copies them into the attachment store off the GUI thread and says on the status
    // line which of them it could not attach.
    if (m_model)
        m_model->attach(received.urls);
    Q_EMIT filesReceived(received.urls);
}
