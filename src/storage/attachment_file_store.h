#pragma once

#include <QString>
#include <QUrl>

#include <expected>

// The application's own copies of the files a user attaches to a message, so that a message's
// attachments stay readable after the user moves or deletes what they picked: one folder per
// copy, Attachments/<UUID>/<name>, in the data folder, private to the user (folders 0700, copies
// 0600 whatever the source's rights). Nothing here deletes a copy, except the
// folder of a copy that failed. No state; the operations block on the disk and may run on any
// thread (never the GUI thread for a copy).
namespace AttachmentFileStore {

enum class AttachmentFileStoreError {
    NotAFileURL, // the URL names no local file
    SourceUnavailable, // the source is missing, a folder, or not a regular file
    FolderUnavailable, // the store's folder or the copy's folder could not be created
    CopyFailed,
};

// One sentence per case, for the user.
QString userMessage(AttachmentFileStoreError error);

// The store's root, created when missing.
std::expected<QString, AttachmentFileStoreError> attachmentsDirectory();

// The path of the preserved copy of a local file: a new copy in a folder of its own, or the
// file's own path when it already lies in the store. A FIFO or device file is refused, as a copy
// of it might never end.
std::expected<QString, AttachmentFileStoreError> preserveAttachment(const QUrl &url);

// The name a copy gets: the source's last path component, made safe like every stored name
// (see sanitizedFileName), "Attachment" when nothing is left.
QString attachmentFileName(const QString &sourcePath);

// A name made safe as one file name: trimmed; every "/", ":" and control or format character
// becomes "-"; at most 255 bytes, cut between characters as a person sees them with the extension
// kept (PathText::fileNameWithinBytes); the fallback when that leaves the empty name, "." or "..".
QString sanitizedFileName(const QString &name, const QString &fallback);

} // namespace AttachmentFileStore
