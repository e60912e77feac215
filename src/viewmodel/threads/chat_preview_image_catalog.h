#pragma once

#include "model/claude_thread_summary.h"
#include "viewmodel/base/task_handle.h"
#include "viewmodel/conversation/message_cache_state.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class TranscriptStoragePort;

// The image paths found in chat transcripts, remembered per transcript file for as long as the
// file's size and modification time stay the same. One per window; its operations run one at a
// time, on worker threads (they read transcripts).
class ChatPreviewImageCatalog
{
public:
    explicit ChatPreviewImageCatalog(std::shared_ptr<TranscriptStoragePort> transcripts);

    // The image paths of the threads' transcripts, the first thread's first, each path once; empty
    // when the task is cancelled on the way. Blocks while transcripts are read.
    QStringList latestImagePaths(const QList<ClaudeThreadSummary> &threads, const TaskHandle &task);

private:
    struct Entry {
        std::optional<TranscriptFileSignature> signature;
        QStringList paths;
    };

    std::shared_ptr<TranscriptStoragePort> m_transcripts;
    QMutex m_lock; // one operation at a time
    QHash<QString, Entry> m_entries; // by transcript path
};
