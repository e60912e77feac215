#include "storage/attachment_file_store.h"

#include "model/path_text.h"
#include "model/uuid_text.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"
#include "platform/regular_file.h"
#include "platform/store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace AttachmentFileStore {

namespace {

bool isSeparatorOrControl(char32_t scalar)
{
    if (scalar == u'/' || scalar == u':')
        return true;
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// The copy is the user's alone (0600) whatever the source's rights, and whole or absent.
bool copyPrivately(const QString &source, const QString &destination)
{
    QFile input;
    if (!RegularFile::openForReading(input, source))
        return false;
    StoreFile output(destination);
    if (!output.open())
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 count = input.read(buffer.data(), buffer.size());
        if (count < 0)
            return false;
        if (count == 0)
            break;
        if (output.device().write(buffer.constData(), count) != count)
            return false;
    }
    return output.commit().has_value();
}

} // namespace

QString userMessage(AttachmentFileStoreError error)
{
    switch (error) {
    case AttachmentFileStoreError::NotAFileURL:
        return u"Only files on this computer can be attached."_s;
    case AttachmentFileStoreError::SourceUnavailable:
        return u"The file is missing, a folder or not a regular file."_s;
    case AttachmentFileStoreError::FolderUnavailable:
        return u"The attachments folder could not be created."_s;
    case AttachmentFileStoreError::CopyFailed:
        return u"The file could not be copied into the attachments folder."_s;
    }
    return {};
}

std::expected<QString, AttachmentFileStoreError> attachmentsDirectory()
{
    const QString root = QDir::cleanPath(AppPaths::dataPath(u"Attachments"_s));
    if (!PrivateFiles::makeFolder(root))
        return std::unexpected(AttachmentFileStoreError::FolderUnavailable);
    return root;
}

std::expected<QString, AttachmentFileStoreError> preserveAttachment(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::unexpected(AttachmentFileStoreError::NotAFileURL);
    const QString source = QDir::cleanPath(url.toLocalFile());
    if (!RegularFile::isRegular(source))
        return std::unexpected(AttachmentFileStoreError::SourceUnavailable);
    const auto root = attachmentsDirectory();
    if (!root)
        return std::unexpected(root.error());
    if (source.startsWith(*root + u'/'))
        return source;

    const QString folder = *root + u'/' + UuidText::random();
    if (!PrivateFiles::makeFolder(folder))
        return std::unexpected(AttachmentFileStoreError::FolderUnavailable);
    const QString destination = folder + u'/' + attachmentFileName(source);
    if (!copyPrivately(source, destination)) {
        QDir(folder).removeRecursively();
        return std::unexpected(AttachmentFileStoreError::CopyFailed);
    }
    return destination;
}

QString attachmentFileName(const QString &sourcePath)
{
    return sanitizedFileName(PathText::lastPathComponent(sourcePath), u"Attachment"_s);
}

QString sanitizedFileName(const QString &name, const QString &fallback)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const char32_t scalar : name.trimmed().toUcs4()) {
        if (isSeparatorOrControl(scalar))
            cleaned.append(u'-');
        else
            cleaned.append(QString::fromUcs4(&scalar, 1));
    }
    // The file system counts bytes, and only the whole name's bytes are capped: a cut by characters
    // first would take a long name's extension with it.
    cleaned = PathText::fileNameWithinBytes(cleaned);
    if (cleaned.isEmpty() || cleaned == "."_L1 || cleaned == ".."_L1)
        return fallback;
    return cleaned;
}

} // namespace AttachmentFileStore
