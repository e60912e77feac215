#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class RunCardModel;
struct WindowState;

// The window's runs as the views see them (vm.runs).
// Reads the window's state; a write goes through the property's setter and runs its observers.
class RunsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(QStringList activeThreadIDs READ activeThreadIDs NOTIFY activeThreadIDsChanged)
    Q_PROPERTY(bool isAssistantGenerating READ isAssistantGenerating NOTIFY isAssistantGeneratingChanged)
    Q_PROPERTY(
        QStringList unseenCompletedThreadIDs READ unseenCompletedThreadIDs NOTIFY unseenCompletedThreadIDsChanged)

public:
    RunsViewModel(WindowState &state, QObject *parent);

    QStringList activeThreadIDs() const;
    bool isAssistantGenerating() const;
    QStringList unseenCompletedThreadIDs() const;

    // The card of the run shown by this message of the conversation: its log rows and values,
    // kept current while the message stays in the conversation. Owned by this face.
    Q_INVOKABLE RunCardModel *runCard(const QString &messageID);

Q_SIGNALS:
    void activeThreadIDsChanged();
    void isAssistantGeneratingChanged();
    void unseenCompletedThreadIDsChanged();

private:
    void updateRunCards();

    WindowState &m_state;
    QHash<QString, RunCardModel *> m_cards; // by message id
};
