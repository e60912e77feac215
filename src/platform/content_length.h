#pragma once

#include <QByteArrayView>

#include <optional>

// The body length that a Content-Length header announces, as the message framings of our loopback
// peers (HTTP, MCP over stdio) read it.
namespace ContentLength {

// A decimal integer with an optional sign, nothing else, that is not negative and fits 64 bits;
// nothing for any other text.
std::optional<qint64> parse(QByteArrayView value);

} // namespace ContentLength
