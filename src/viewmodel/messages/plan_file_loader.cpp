#include "viewmodel/messages/plan_file_loader.h"

#include "platform/background_job.h"
#include "platform/regular_file.h"
#include "runs/plan_files.h"

#include <QFile>
#include <QStringDecoder>

PlanFileLoader::PlanFileLoader(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

void PlanFileLoader::start(const Request &request)
{
    cancel();
    m_request = request;
    m_attempts = request.isLive ? liveAttempts : finishedAttempts;
    m_polling = true;
    attempt(0);
}

void PlanFileLoader::cancel()
{
    ++m_generation;
    m_polling = false;
    m_wait.cancel();
}

std::optional<QString> PlanFileLoader::readPlanFile(const QString &planFilePath, const Search &search)
{
    const auto path = PlanFiles::resolvePlanFilePath(planFilePath, search.projectPath, search.plansFolder);
    if (!path)
        return std::nullopt;
    QFile file;
    if (!RegularFile::openForReading(file, *path) || file.size() > byteLimit)
        return std::nullopt;
    // The file may grow between the size check and the read.
    const QByteArray bytes = file.read(byteLimit + 1);
    if (bytes.size() > byteLimit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void PlanFileLoader::attempt(int index)
{
    const quint64 generation = m_generation;
    const bool last = index >= m_attempts;
    BackgroundJob::runPooled(
        this, [path = m_request.planFilePath, search = m_request.search] { return readPlanFile(path, search); },
        [this, generation, index, last](const std::optional<QString> &content) {
            if (generation != m_generation)
                return;
            if (last || (content && !content->trimmed().isEmpty()))
                return finish(content);
            // The attempt after the last wait is the final read, reported whatever it gives.
            const int next = index + 1;
            if (next == m_attempts)
                return attempt(next);
            m_wait = m_clock.singleShot(attemptInterval, this, [this, next] { attempt(next); });
        });
}

void PlanFileLoader::finish(const std::optional<QString> &content)
{
    m_polling = false;
    Q_EMIT finished(content);
}
