#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class SourceControl;
class StatusQueries;
class Usage;
class Conversation;
class Messages;
class RunActivity;
class Settings;
class Threads;

// What the conversation pane and the composer ask about a conversation (vm.status), and the small
// operations they call. A thread is named by its id. The answers change without a signal of their
// own: a binding reads
// `revision` first, which is raised whenever anything they read may have changed, e.g.
//   busy: vm.status.revision, vm.status.isThreadBusy(threadId)
class StatusViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The chosen model entry: {id, label, detail, cliArgument, provider}.
    Q_PROPERTY(QVariantMap selectedModelOption READ selectedModelOption NOTIFY selectedModelOptionChanged)

public:
    StatusViewModel(const Conversation &conversation, const Messages &messages, const RunActivity &activity,
        const Threads &threads, const Settings &settings, QObject *parent);
    void attach(const StatusQueries &queries, SourceControl &git, Usage &usage);

    int revision() const { return m_revision; }
    // Raises the revision (once per call).
    void announceChange();
    QVariantMap selectedModelOption() const;

    // Loading, bound to a run here, or run by another window.
    Q_INVOKABLE bool isThreadBusy(const QString &threadID) const;

    Q_INVOKABLE void refreshGitState();
    Q_INVOKABLE void requestUsageRefresh(bool includeCost, bool fresh);

Q_SIGNALS:
    void revisionChanged();
    void selectedModelOptionChanged();

private:
    const Settings &m_settings;
    const StatusQueries *m_queries = nullptr;
    SourceControl *m_git = nullptr;
    Usage *m_usageFeature = nullptr;
    int m_revision = 0;
};
