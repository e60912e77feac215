#include "runs/file_reads.h"

#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

namespace FileReads {

std::optional<QString> readUtf8File(const QString &path)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> readTextFileTail(const QString &path, qint64 byteCount, TailDecoding decoding)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return std::nullopt;
    const qint64 size = file.size();
    const qint64 start = size < byteCount ? 0 : size - byteCount;
    if (start > 0)
        file.seek(start); // on failure reading goes on from where the file is
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (start > 0) {
        // The first line is cut. It is dropped before decoding: the cut may split a multi-byte
        // character, which must not make the complete lines after it unreadable.
        const qsizetype firstBreak = bytes.indexOf('\n');
        if (firstBreak < 0 || firstBreak + 1 >= bytes.size())
            return std::nullopt;
        bytes.remove(0, firstBreak + 1);
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if ((decoder.hasError() && decoding == TailDecoding::Strict) || text.isEmpty())
        return std::nullopt;
    return text;
}

BoundedTextRead readBoundedTextFile(const QString &path, qint64 maxBytes)
{
    using Outcome = BoundedTextRead::Outcome;
    QFile file;
    if (!RegularFile::openForReading(file, path)) {
        struct stat status {
        };
        const bool missing = ::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
        return { missing ? Outcome::Missing : Outcome::Refused, {} };
    }
    if (file.size() > maxBytes)
        return { Outcome::Refused, {} };
    // The file may grow between the size check and the read.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return { Outcome::Refused, {} };
    return { Outcome::Text, QString::fromUtf8(bytes) };
}

std::optional<SizeAndModificationTime> fileSizeAndModificationTime(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    SizeAndModificationTime signature{ static_cast<quint64>(std::max<qint64>(info.size(), 0)), std::nullopt };
    if (const QDateTime modified = info.lastModified(); modified.isValid())
        signature.modificationTime = modified.toMSecsSinceEpoch() / 1000.0;
    return signature;
}

} // namespace FileReads
