#pragma once

#include "model/thread_metadata.h"
#include "storage/json_file.h"

#include <QString>

#include <expected>

// thread-metadata.json in the data folder: the metadata store of all threads, with its dates as
// seconds since 2001-01-01, pretty printed with sorted keys.
namespace ThreadMetadataFile {

QString defaultPath();

// The stored metadata; empty when there is none or it cannot be read. A file that cannot be read
// at all is moved aside first, and one whose entries could only be read in part is copied aside,
// so that the next save loses nothing.
ThreadMetadataStore load(const QString &path = defaultPath());

// Writes the store atomically and privately (JsonFile::write); on failure the previous file stays as
// it was.
std::expected<void, JsonFileFailure> save(const ThreadMetadataStore &store, const QString &path = defaultPath());

// save() on the file's SerialFileWriter: the caller does not wait, the latest store wins, and a save
// that fails is tried again (with the latest store) until it succeeds.
void saveInBackground(const ThreadMetadataStore &store, const QString &path = defaultPath());

} // namespace ThreadMetadataFile
