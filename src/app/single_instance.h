#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// One desktop instance per data folder: two instances over one folder would write each other's
// stores over and could run one thread twice. The first launch holds an advisory lock on
// "<data folder>/.instance.lock" for its whole life (the kernel lets go of it however the process
// ends) and offers itself on the session bus under a name made from the data folder. A later launch
// over the same folder finds the lock held: it hands its arguments to the running instance over the
// bus, which raises its window, and ends.
//
// An instance that starts to quit gives up its name at once and refuses hand-overs, though it holds
// the lock until its last save is written: a launch meanwhile, whose hand-over finds no name or is
// refused, waits for the lock (at most lockWait) and starts once the quitting instance has ended.
// Only a launch that gets neither the lock nor an answer within that time (no bus, an instance that
// does not answer or does not end) ends, with a message that says why it does not start.
class SingleInstance : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.qel.Corvane.Instance")

public:
    enum class Outcome {
        First, // this process holds the lock: start
        HandedOver, // another instance runs and took the arguments: end with status 0
        Refused, // another instance runs and could not be told: end with status 1
    };

    // How long a launch waits for a held lock: for the running instance to offer itself on the bus
    // (it does so right after it took the lock) and, when it cannot take the launch's arguments, for
    // it to end. A quitting instance ends its children and writes its last saves first, which on a
    // loaded machine takes well over ten seconds.
    static constexpr std::chrono::seconds lockWait{ 30 };

    // Takes the lock of `dataFolder` (made when missing) or, when it is held, tells the instance that
    // holds it (see above). Runs before any GUI object exists; a QCoreApplication is made for the
    // bus calls when none exists, and is gone again when this returns.
    static std::pair<Outcome, std::unique_ptr<SingleInstance>> claim(
        const QString &dataFolder, const QStringList &arguments);

    // The first instance, once its application object exists: registers on the session bus so that
    // later launches can reach it, until the application starts to quit (the last window closed, or
    // the event loop ending). False without a bus (later launches then wait for the lock, and are
    // refused when this instance goes on running).
    bool offerOnSessionBus();
    // Gives up the bus name and refuses later hand-overs: the instance is quitting. Idempotent.
    void withdrawFromSessionBus();

    // The name on the session bus of the instance of a data folder.
    static QString busName(const QString &dataFolder);
    // What a refused launch prints; `reason` says why the running instance could not be asked to come
    // forward ("no session bus").
    static QString refusalMessage(const QString &dataFolder, const QString &reason);

    ~SingleInstance() override;

public Q_SLOTS:
    // Called over the bus by a later launch. Q_SCRIPTABLE exports it. Answered with an error once the
    // instance quits (a quit signal arrived, or it withdrew), so the launch waits for the lock.
    Q_SCRIPTABLE void Activate(const QStringList &arguments);

Q_SIGNALS:
    // A later launch asked this instance to come forward, with its arguments (without the program).
    void activationRequested(const QStringList &arguments);

private:
    SingleInstance(QString dataFolder, int lockFd);

    QString m_dataFolder;
    int m_lockFd = -1;
    bool m_offered = false;
    bool m_withdrawn = false;
};
