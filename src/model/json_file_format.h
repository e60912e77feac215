#pragma once

#include <QByteArray>
#include <QJsonObject>

// The bytes of our own JSON files (thread metadata, run records, caches).
namespace JsonFileFormat {

// Keys sorted by their UTF-16 code units, indented by four spaces, a line feed at the end.
QByteArray serialize(const QJsonObject &object);

} // namespace JsonFileFormat
