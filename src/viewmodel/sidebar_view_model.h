#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

struct WindowState;

// The thread list of the sidebar (vm.sidebar).
// Reads the window's state; a write goes through the property's setter and runs its observers.
class SidebarViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(QString activeFolderProjectPath READ activeFolderProjectPath WRITE setActiveFolderProjectPath NOTIFY
            activeFolderProjectPathChanged)
    Q_PROPERTY(bool showArchivedThreads READ showArchivedThreads WRITE setShowArchivedThreads NOTIFY
            showArchivedThreadsChanged)

public:
    SidebarViewModel(WindowState &state, QObject *parent);

    QString activeFolderProjectPath() const;
    void setActiveFolderProjectPath(const QString &value);
    bool showArchivedThreads() const;
    void setShowArchivedThreads(bool value);

Q_SIGNALS:
    void activeFolderProjectPathChanged();
    void showArchivedThreadsChanged();

private:
    WindowState &m_state;
};
