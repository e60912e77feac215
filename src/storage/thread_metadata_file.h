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
// so that the next save loses nothing. What load() gives is this process's view of the file, the
// base that its next save merges against; read() reads without taking it as the base.
ThreadMetadataStore load(const QString &path = defaultPath());
ThreadMetadataStore read(const QString &path = defaultPath());

// Writes the store atomically and privately (JsonFile::write); on failure the previous file stays as
// it was. Under a lock of the file (another process saving waits for it) the file, read again when it
// changed since this process last loaded or saved it, is merged entry by entry (merged()) with what
// this process last loaded or saved, so that no writer drops another's entries.
std::expected<void, JsonFileFailure> save(const ThreadMetadataStore &store, const QString &path = defaultPath());

// A three-way merge by thread id: `ours` is this process's store, `base` what it last loaded or
// saved, `theirs` what the file holds now. An entry added or changed here is ours; one unchanged
// here is the file's; one added there is kept; one removed on either side, and unchanged on the
// other, stays removed.
ThreadMetadataStore merged(
    const ThreadMetadataStore &base, const ThreadMetadataStore &ours, const ThreadMetadataStore &theirs);

// save() on the file's SerialFileWriter: the caller does not wait, the latest store wins, and a save
// that fails is tried again (with the latest store) until it succeeds.
void saveInBackground(const ThreadMetadataStore &store, const QString &path = defaultPath());

} // namespace ThreadMetadataFile
