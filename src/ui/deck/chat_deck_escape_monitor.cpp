#include "ui/deck/chat_deck_escape_monitor.h"

#include <QKeyEvent>

ChatDeckEscapeMonitor::ChatDeckEscapeMonitor(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

ChatDeckEscapeMonitor::~ChatDeckEscapeMonitor()
{
    if (m_monitoredWindow)
        m_monitoredWindow->removeEventFilter(this);
}

void ChatDeckEscapeMonitor::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    if (value.window)
        monitor(value.window);
    else
        stopMonitoring();
}

void ChatDeckEscapeMonitor::monitor(QQuickWindow *window)
{
    if (window == m_monitoredWindow)
        return;
    stopMonitoring();
    m_monitoredWindow = window;
    window->installEventFilter(this);
    Q_EMIT isMonitoringChanged();
}

void ChatDeckEscapeMonitor::stopMonitoring()
{
    if (!m_monitoredWindow)
        return;
    m_monitoredWindow->removeEventFilter(this);
    m_monitoredWindow = nullptr;
    Q_EMIT isMonitoringChanged();
}

bool ChatDeckEscapeMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (!isEnabled() || watched != m_monitoredWindow || event->type() != QEvent::KeyPress
        || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return QQuickItem::eventFilter(watched, event);
    Q_EMIT escapePressed();
    return true;
}
