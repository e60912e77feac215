#pragma once

#include <QFile>
#include <QString>

// Opening files whose paths were found on disk (transcripts, their side files, attachments): only a
// regular file is read. A FIFO would block the open until a writer comes, and a device such as
// /dev/zero never ends; either may sit under any name, also behind a symbolic link.
namespace RegularFile {

// Opens the path for reading into `file` (which must not be open) when it is, after following
// symbolic links, a regular file. The open itself never blocks. False otherwise (also when the
// file is missing or unreadable). The file keeps the path as its name.
bool openForReading(QFile &file, const QString &path, QIODevice::OpenMode extraFlags = {});

// Whether the path is, after following symbolic links, a regular file (one stat call).
bool isRegular(const QString &path);

} // namespace RegularFile
