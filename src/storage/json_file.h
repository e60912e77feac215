#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

// Why one of our own JSON files could not be used.
struct JsonFileFailure {
    enum class Kind {
        Unreadable, // the file exists but cannot be read
        NotJsonObject, // the content is not a JSON object
        Unwritable, // the file or its folder cannot be written
    };
    Kind kind = Kind::Unreadable;
    QString path;
    // Where a file that could not be used was moved, so that no later save overwrites it; empty
    // when it could not be moved (or for a failed write).
    QString movedAsidePath;
    QString detail; // the system's or the parser's reason

    bool operator==(const JsonFileFailure &) const = default;
};

QString userMessage(const JsonFileFailure &failure);

// Our own JSON files (thread metadata, run records, caches): read whole, written whole and
// atomically, pretty printed with their keys sorted.
namespace JsonFile {

// The file's content: a missing file is no object. A file that cannot be read or holds no JSON
// object is moved aside first (see moveAside), and the failure says where it went.
std::expected<std::optional<QJsonObject>, JsonFileFailure> read(const QString &path);

// The object in `content`, read from the file at `path` by other means; the file is moved aside
// when the content holds no JSON object, as by read.
std::expected<QJsonObject, JsonFileFailure> parse(const QString &path, const QByteArray &content);

// Writes the object through StoreFile: whole or not at all (the old file stays until the new one
// is complete and on the disk), private to the user (the file 0600, a folder it makes 0700); the
// bytes are JsonFileFormat::serialize(object). A failure is told of once by StoreFileStatus.
std::expected<void, JsonFileFailure> write(const QString &path, const QJsonObject &object);

// Renames the file to "<name>.corrupt-<UTC time>" beside it and returns the new path; absent when
// the file cannot be moved.
std::optional<QString> moveAside(const QString &path);

// Copies the file to such a name, keeping the original: for a file that was read in part.
std::optional<QString> copyAside(const QString &path);

} // namespace JsonFile
