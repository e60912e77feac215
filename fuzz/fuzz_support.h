#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share.
namespace FuzzSupport {

// Points HOME, XDG_* and the agents' folders into a private temporary folder and silences the
// components' log output, once per process.
void prepareProcess();

// The private temporary folder of this process.
QString scratchFolder();

// Writes the bytes to a file of that name in a fresh, empty folder of the scratch folder (whatever
// an earlier input left there is gone) and returns its path.
QString writeFreshFile(const QString &relativePath, const QByteArray &bytes);

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzSupport
