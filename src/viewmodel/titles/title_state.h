#pragma once

#include "viewmodel/base/task_handle.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

// Generation of missing thread titles, with its retries; written by ThreadTitleController only.
struct TitleState {
    TaskHandle threadTitleGenerationTask;
    TaskHandle threadTitleGenerationRetryTask;
    QSet<QString> threadTitleGenerationFailedIDs; // given up
    QHash<QString, int> threadTitleGenerationFailureCountByID;
    QHash<QString, QDateTime> threadTitleGenerationRetryAfterByID;
};
