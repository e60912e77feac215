#pragma once

#include <QString>

// A file system with only a few bytes left, for the files under one folder of the test: what the
// process writes to regular files there takes from the free bytes, as a nearly full disk does in
// one of its two ways. Writes elsewhere (the terminal, pipes, other folders) pass untouched.
//
// The functions below are defined in the test binary, which puts them before the C library's for
// every library the binary loads (Qt's saves included), as a preloaded library would.
namespace FullDisk {

enum class Kind {
    // A write that finds too little room writes what fits, the next one fails with ENOSPC.
    ShortWrites,
    // Writes land in the page cache and succeed; the disk is asked for room when they are written
    // back: a sync (or the close) of a file whose data does not fit fails with ENOSPC, and its data
    // is lost (the file is left empty), as with delayed allocation.
    LostWriteBack,
};

void fill(const QString &folder, qint64 freeBytes, Kind kind);
// An unbounded disk again.
void clear();

} // namespace FullDisk
