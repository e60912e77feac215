#pragma once

// Internal to the usage area: fixed-size values and sized byte runs appended to a buffer and read
// back from the front of one, in this build's own layout (for files only this build reads).

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

namespace BinaryFields {

template <class T> void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

inline void putBytes(QByteArray &out, QByteArrayView bytes)
{
    put(out, quint32(bytes.size()));
    out.append(bytes);
}

// False, leaving `in` as it was, when it holds too few bytes.
template <class T> bool take(QByteArrayView &in, T &value)
{
    if (in.size() < qsizetype(sizeof(value)))
        return false;
    std::memcpy(&value, in.data(), sizeof(value));
    in = in.sliced(sizeof(value));
    return true;
}

inline bool takeBytes(QByteArrayView &in, QByteArrayView &bytes)
{
    quint32 length = 0;
    QByteArrayView rest = in;
    if (!take(rest, length) || rest.size() < qsizetype(length))
        return false;
    bytes = rest.first(length);
    in = rest.sliced(length);
    return true;
}

} // namespace BinaryFields
