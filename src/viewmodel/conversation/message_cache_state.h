#pragma once

#include "model/chat_message.h"
#include "viewmodel/base/task_handle.h"
#include "viewmodel/services/transcript_file_signature.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Messages of threads that are not shown, least recently used first, bounded in thread count.
struct MessageCacheState {
    QHash<QString, QList<ChatMessage>> cachedMessagesByThreadID;
    QHash<QString, qint64> cachedCLIContextInputTokensByThreadID;
    QHash<QString, TranscriptFileSignature> cachedTranscriptSignatureByThreadID;
    // The cached messages are the whole history rather than the latest window.
    QHash<QString, bool> cachedFullThreadHydrationByThreadID;
    QStringList cachedThreadMessageOrder;
    QHash<QString, TaskHandle> threadPrefetchTasksByThreadID;
};
