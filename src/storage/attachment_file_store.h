#pragma once

#include <QString>
#include <QUrl>

#include <expected>

// The application's own copies of the files attached to messages, under Attachments/ in the data
// folder, so that a message's attachments stay readable after the originals move or go. Any thread.
namespace AttachmentFileStore {

enum class Error {
    NotAFileURL, // the URL names no local file
    SourceUnavailable, // nothing there, or a folder
    CannotCreateFolder,
    CopyFailed,
};
QString userMessage(Error error);

// The store's root folder, made when missing; empty when it cannot be made.
QString attachmentsDirectory();

// Copies the file into a new folder of its own (a fresh UUID) in the store, under its own name made
// safe (attachmentFileName), and returns the copy's URL; a file already in the store is returned
// as it is. A failed copy leaves no folder behind.
std::expected<QUrl, Error> preserveAttachment(const QUrl &url);

// The last path component, trimmed, each "/" and ":" turned into "-"; "Attachment" when empty.
QString attachmentFileName(const QUrl &url);

} // namespace AttachmentFileStore
