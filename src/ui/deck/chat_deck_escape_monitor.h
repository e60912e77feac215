#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Tells its view that the user pressed Escape in the window the monitor is in: before the key
// reaches whatever has the focus, and instead of it. Any other key, and Escape in another window,
// pass on as usual, as does Escape while the monitor is disabled (a dialog of the view is open). It
// watches its window only while it is in one, takes no mouse events and has no size of its own.
class ChatDeckEscapeMonitor : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)

public:
    explicit ChatDeckEscapeMonitor(QQuickItem *parent = nullptr);
    ~ChatDeckEscapeMonitor() override;

    bool isMonitoring() const { return !m_monitoredWindow.isNull(); }

Q_SIGNALS:
    void escapePressed();
    void isMonitoringChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void monitor(QQuickWindow *window);
    void stopMonitoring();

    QPointer<QQuickWindow> m_monitoredWindow;
};
