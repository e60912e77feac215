#pragma once

#include "platform/store_file.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

// The health of the application's saves, file by file: a file whose save fails is told of once
// (a warning on stderr and saveFailed), not at every later attempt, until a save of it succeeds
// again (saveRecovered). A file that holds many separate things (the settings) may be told of once
// for each of them that could not be saved, a topic. Any thread reports; the signals arrive on the
// GUI thread.
class StoreFileStatus : public QObject
{
    Q_OBJECT
public:
    static StoreFileStatus &instance();

    void noteSaved(const QString &path);
    // Told with userMessage(failure), or with the message given, once for the file or once for each
    // topic.
    void noteFailed(const StoreFileFailure &failure);
    void noteFailed(const StoreFileFailure &failure, const QString &message, const QString &topic = {});

    // The files whose last save failed.
    QSet<QString> failingPaths() const;

Q_SIGNALS:
    // The first failure of the file since it last saved; `message` is for the user.
    void saveFailed(const QString &path, const QString &message);
    void saveRecovered(const QString &path);

private:
    StoreFileStatus() = default;

    mutable QMutex m_lock;
    QHash<QString, QSet<QString>> m_failing; // path: the topics told of (an empty one: the file)
};
