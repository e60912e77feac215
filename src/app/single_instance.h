#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One desktop instance per data folder: two instances over one folder would write each other's
// stores over and could run one thread twice. The first launch holds an advisory lock on
// "<data folder>/.instance.lock" for its whole life (the kernel lets go of it however the process
// ends) and offers itself on the session bus under a name made from the data folder. A later launch
// over the same folder finds the lock held: it hands its arguments to the running instance over the
// bus, which raises its window, and ends; with no bus, or no answer, it ends with a message that
// says why it does not start.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.qel.Corvane.Instance")

public:
    enum class Outcome {
        First, // this process holds the lock: start
        HandedOver, // another instance runs and took the arguments: end with status 0
        Refused, // another instance runs and could not be told: end with status 1
    };

    // Takes the lock of `dataFolder` (made when missing) or, when it is held, tells the instance that
    // holds it (handOver). Runs before any GUI object exists; a QCoreApplication is made for the
    // bus call when none exists.
    static std::pair<Outcome, std::unique_ptr<SingleInstance>> claim(
        const QString &dataFolder, const QStringList &arguments);

    // The first instance, once its application object exists: registers on the session bus so that
    // later launches can reach it. False without a bus (later launches are then refused).
    bool offerOnSessionBus();

    // The name on the session bus of the instance of a data folder.
    static QString busName(const QString &dataFolder);
    // What a refused launch prints.
    static QString refusalMessage(const QString &dataFolder);

    ~SingleInstance() override;

public Q_SLOTS:
    // Called over the bus by a later launch. Q_SCRIPTABLE exports it.
    Q_SCRIPTABLE void Activate(const QStringList &arguments);

Q_SIGNALS:
    // A later launch asked this instance to come forward, with its arguments (without the program).
    void activationRequested(const QStringList &arguments);

private:
    SingleInstance(QString dataFolder, int lockFd);

    QString m_dataFolder;
    int m_lockFd = -1;
};
