#include "storage/json_file.h"

#include "model/json_file_format.h"
#include "model/model_logging.h"
#include "platform/regular_file.h"
#include "platform/store_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>

using namespace Qt::StringLiterals;

QString userMessage(const JsonFileFailure &failure)
{
    const QString name = QFileInfo(failure.path).fileName();
    QString message;
    switch (failure.kind) {
    case JsonFileFailure::Kind::Unreadable:
        message = u"The file %1 could not be read (%2)."_s.arg(name, failure.detail);
        break;
    case JsonFileFailure::Kind::NotJsonObject:
        message = u"The file %1 does not hold a JSON object (%2)."_s.arg(name, failure.detail);
        break;
    case JsonFileFailure::Kind::Unwritable:
        return u"The file %1 could not be written (%2)."_s.arg(name, failure.detail);
    }
    if (!failure.movedAsidePath.isEmpty())
        message += u" It was kept as %1."_s.arg(QFileInfo(failure.movedAsidePath).fileName());
    return message;
}

namespace JsonFile {

namespace {

QString asideName(const QString &path)
{
    const QString base = path + u".corrupt-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + u'-' + QString::number(n);
    return candidate;
}

JsonFileFailure movedAside(JsonFileFailure failure)
{
    failure.movedAsidePath = moveAside(failure.path).value_or(QString());
    qCWarning(lcCorvaneModel).noquote() << userMessage(failure);
    return failure;
}

} // namespace

std::expected<std::optional<QJsonObject>, JsonFileFailure> read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!RegularFile::openForReading(file, path)) {
        const int error = errno;
        const QString reason = QFileInfo(path).isFile() ? qt_error_string(error) : u"not a regular file"_s;
        return std::unexpected(movedAside({ JsonFileFailure::Kind::Unreadable, path, {}, reason }));
    }
    const QByteArray content = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (readFailed)
        return std::unexpected(movedAside({ JsonFileFailure::Kind::Unreadable, path, {}, readError }));
    return parse(path, content);
}

std::expected<QJsonObject, JsonFileFailure> parse(const QString &path, const QByteArray &content)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(
            movedAside({ JsonFileFailure::Kind::NotJsonObject, path, {}, parseError.errorString() }));
    if (!document.isObject())
        return std::unexpected(movedAside({ JsonFileFailure::Kind::NotJsonObject, path, {}, u"not an object"_s }));
    return document.object();
}

std::expected<void, JsonFileFailure> write(const QString &path, const QJsonObject &object)
{
    if (auto written = StoreFile::write(path, JsonFileFormat::serialize(object)); !written)
        return std::unexpected(JsonFileFailure{ JsonFileFailure::Kind::Unwritable, path, {}, written.error().reason });
    return {};
}

std::optional<QString> moveAside(const QString &path)
{
    const QString target = asideName(path);
    if (!QFile::rename(path, target))
        return std::nullopt;
    return target;
}

std::optional<QString> copyAside(const QString &path)
{
    const QString target = asideName(path);
    if (!QFile::copy(path, target))
        return std::nullopt;
    return target;
}

} // namespace JsonFile
