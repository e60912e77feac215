#pragma once

// A route of the test's own for the window's runs, without an agent CLI: it keeps what each run was
// given (and on which thread it ran) and holds the run until the test opens the gate; a stop opens
// it too. An opened gate lets every later run end at once, with `outcome` (set it before the send).

#include "test_ports.h"
#include "viewmodel/services/run_task.h"

#include <QMutex>
#include <QThread>

class HeldRoute final : public AgentRunRoute
{
public:
    Gate gate;
    RunOutcome outcome = QString();

    RunOutcome run(const RunTaskInputs &inputs, const StreamBridge &) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_given.append(inputs);
            m_threads.append(QThread::currentThread());
        }
        gate.wait();
        return outcome;
    }
    void stop(const QUuid &) override { gate.open(); }

    QList<RunTaskInputs> given()
    {
        QMutexLocker lock(&m_mutex);
        return m_given;
    }
    QList<QThread *> threads()
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    QMutex m_mutex;
    QList<RunTaskInputs> m_given;
    QList<QThread *> m_threads;
};
