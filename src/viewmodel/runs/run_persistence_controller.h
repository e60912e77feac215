#pragma once

#include <QUuid>

class QObject;
struct RunTableState;
struct Services;

// Saves the live record of a streaming run through the agent-run store, at most once per 0.65 s:
// the first change that finds no save pending schedules one, which writes the record as it is when
// the delay ends. A new session id or assistant message id, the start of a run and leaving a thread
// save at once. The store key is the record's session id, which comes from the agent's output: a
// record whose session id is blank or not a valid store key is not saved. GUI thread; the store
// writes on its own thread, so a save never waits for the disk.
class RunPersistenceController
{
public:
    RunPersistenceController(RunTableState &state, const Services &services, QObject *window);

    void scheduleAgentRunPersistence(const QUuid &runID, bool immediate);

private:
    void save(const QUuid &runID);

    RunTableState &m_state;
    const Services &m_services;
    QObject *m_window;
};
