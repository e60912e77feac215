#include "storage/thread_metadata_file.h"

#include "model/model_logging.h"
#include "platform/app_paths.h"
#include "platform/serial_file_writer.h"

using namespace Qt::StringLiterals;

namespace ThreadMetadataFile {

QString defaultPath()
{
    return AppPaths::dataPath(u"thread-metadata.json"_s);
}

ThreadMetadataStore load(const QString &path)
{
    const auto content = JsonFile::read(path);
    if (!content || !*content)
        return {};
    QList<DecodeError> skipped;
    auto store = ThreadMetadataStore::fromJson(**content, JsonDateForm::SecondsSince2001, &skipped);
    if (!store) {
        const auto aside = JsonFile::moveAside(path);
        qCWarning(lcCorvaneModel).noquote() << "thread metadata cannot be read:" << userMessage(store.error())
                                            << "- kept as" << aside.value_or(u"(could not be moved)"_s);
        return {};
    }
    if (!skipped.isEmpty()) {
        const auto copy = JsonFile::copyAside(path);
        qCWarning(lcCorvaneModel).noquote()
            << "thread metadata read in part; the whole file is kept as" << copy.value_or(u"(could not be copied)"_s);
    }
    return std::move(*store);
}

std::expected<void, JsonFileFailure> save(const ThreadMetadataStore &store, const QString &path)
{
    // A failure is told of once, by the writer.
    return JsonFile::write(path, store.toJson(JsonDateForm::SecondsSince2001));
}

void saveInBackground(const ThreadMetadataStore &store, const QString &path)
{
    // The store's maps are shared, not copied, until the caller changes them again.
    SerialFileWriter::forFile(path).submit([store, path] { return save(store, path).has_value(); });
}

} // namespace ThreadMetadataFile
