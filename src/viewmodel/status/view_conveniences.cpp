#include "viewmodel/status/view_conveniences.h"

#include "model/logging_category.h"
#include "storage/attachment_file_store.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/threads/threads.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

CORVANE_LOGGING_CATEGORY(lcCorvaneAttachment, "CorvaneAttachment", "CORVANE_VIEWMODEL_DEBUG")

// A thumbnail of an image file; none for other files (the composer shows their kind instead).
std::shared_ptr<QImage> thumbnailOf(const QString &path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return nullptr;
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 256 || size.height() > 256))
        reader.setScaledSize(size.scaled(256, 256, Qt::KeepAspectRatio));
    QImage image = reader.read();
    return image.isNull() ? nullptr : std::make_shared<QImage>(std::move(image));
}

} // namespace

ViewConveniences::ViewConveniences(const Threads &threads, const Services &services, ComposerController &composer,
    ThreadMetadata &metadata, QObject *window)
    : m_threads(threads)
    , m_services(services)
    , m_composer(composer)
    , m_metadata(metadata)
    , m_window(window)
{ }

ViewConveniences::~ViewConveniences() = default;

int ViewConveniences::addComposerAttachments(const QList<QUrl> &urls)
{
    QList<AttachmentItem> items;
    for (const QUrl &given : urls) {
        const QUrl url = given.adjusted(QUrl::NormalizePathSegments);
        if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isDir())
            continue;
        const auto preserved = AttachmentFileStore::preserveAttachment(url);
        if (!preserved) {
            qCWarning(lcCorvaneAttachment).noquote() << u"Could not preserve %1: %2"_s.arg(
                url.toLocalFile(), AttachmentFileStore::userMessage(preserved.error()));
            continue;
        }
        items.append({ QUuid::createUuid(), QUrl::fromLocalFile(*preserved), thumbnailOf(*preserved) });
    }
    if (!items.isEmpty())
        m_composer.appendAttachments(items);
    return int(items.size());
}

ThreadMessagesLoadResult ViewConveniences::loadFullThreadMessages(const ClaudeThreadSummary &thread) const
{
    return m_services.transcripts->loadThreadMessages(
        thread, ClaudeStorageService::ThreadMessageLoadOptions::complete());
}

void ViewConveniences::loadSubagentConversation(const QString &threadID, std::function<void(QList<ChatMessage>)> done)
{
    const std::optional<ClaudeThreadSummary> thread = m_threads.threadSummaryForID(threadID);
    if (!thread || thread->kind != ClaudeThreadKind::Subagent)
        return done({});
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    // Labelled on the worker from a copy of the thread's entry; promoted matches are stored here.
    BackgroundJob::run(
        m_window,
        [transcripts, thread = *thread, labels = m_metadata.entry(threadID)] {
            return ThreadMetadata::present(
                transcripts->loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::complete())
                    .messages,
                labels);
        },
        [this, threadID, done = std::move(done)](ThreadMetadata::Presented presented) {
            m_metadata.adoptPromotedLabels(threadID, presented.promoted);
            done(std::move(presented.messages));
        });
}

std::optional<QString> ViewConveniences::projectPathForThread(const std::optional<QString> &threadID) const
{
    if (!threadID)
        return std::nullopt;
    if (const auto thread = m_threads.threadSummaryForID(*threadID))
        return thread->projectPath;
    return std::nullopt;
}
