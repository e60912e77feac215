#pragma once

#include <QtGlobal>

#include <optional>

// The size and modification time of an agent transcript file: an equal signature means the file
// need not be read again. A file whose attributes cannot be read has none.
struct TranscriptFileSignature {
    quint64 fileSize = 0;
    std::optional<double> modificationTimestamp; // seconds since 1970
    bool operator==(const TranscriptFileSignature &) const = default;
};
