#include "viewmodel/metadata/shared_thread_metadata.h"

#include <QHash>
#include <QScopedValueRollback>

std::shared_ptr<SharedThreadMetadata> SharedThreadMetadata::forFile(const QString &fileKey)
{
    if (fileKey.isEmpty())
        return std::make_shared<SharedThreadMetadata>();
    static QHash<QString, std::weak_ptr<SharedThreadMetadata>> stores;
    if (std::shared_ptr<SharedThreadMetadata> held = stores.value(fileKey).lock())
        return held;
    auto made = std::make_shared<SharedThreadMetadata>();
    stores.insert(fileKey, made);
    return made;
}

void SharedThreadMetadata::announceChange(const QObject *source)
{
    if (m_isAnnouncing)
        return;
    const QScopedValueRollback announcing(m_isAnnouncing, true);
    Q_EMIT changed(source);
}
