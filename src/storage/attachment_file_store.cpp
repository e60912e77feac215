#include "storage/attachment_file_store.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace AttachmentFileStore {

QString userMessage(Error error)
{
    switch (error) {
    case Error::NotAFileURL:
        return u"The attachment is not a local file."_s;
    case Error::SourceUnavailable:
        return u"The file does not exist or is a folder."_s;
    case Error::CannotCreateFolder:
        return u"The attachment folder could not be created."_s;
    case Error::CopyFailed:
        return u"The file could not be copied."_s;
    }
    return {};
}

QString attachmentsDirectory()
{
    const QString root = QDir::cleanPath(AppPaths::dataPath(u"Attachments"_s));
    return QDir().mkpath(root) ? root : QString();
}

QString attachmentFileName(const QUrl &url)
{
    QString name = QFileInfo(url.path()).fileName().trimmed();
    name.replace(u'/', u'-').replace(u':', u'-');
    return name.isEmpty() ? u"Attachment"_s : name;
}

std::expected<QUrl, Error> preserveAttachment(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::unexpected(Error::NotAFileURL);
    const QString source = QDir::cleanPath(url.toLocalFile());
    const QFileInfo info(source);
    if (!info.exists() || info.isDir())
        return std::unexpected(Error::SourceUnavailable);
    const QString root = attachmentsDirectory();
    if (root.isEmpty())
        return std::unexpected(Error::CannotCreateFolder);
    if (source.startsWith(root + u'/'))
        return QUrl::fromLocalFile(source);
    const QString folder = root + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkpath(folder))
        return std::unexpected(Error::CannotCreateFolder);
    const QString destination = folder + u'/' + attachmentFileName(url);
    if (!QFile::copy(source, destination)) {
        QDir(folder).removeRecursively();
        return std::unexpected(Error::CopyFailed);
    }
    return QUrl::fromLocalFile(destination);
}

} // namespace AttachmentFileStore
