#pragma once

#include "model/chat_message.h"
#include "viewmodel/base/task_handle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The size and modification time of an agent transcript file: an equal signature means the file
// need not be read again. A file whose attributes cannot be read has none.
struct TranscriptFileSignature {
    quint64 fileSize = 0;
    std::optional<double> modificationTimestamp; // seconds since 1970
    bool operator==(const TranscriptFileSignature &) const = default;
};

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
