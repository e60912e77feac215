#include "platform/content_length.h"

#include <limits>

namespace ContentLength {

std::optional<qint64> parse(QByteArrayView value)
{
    bool negative = false;
    if (!value.isEmpty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value = value.sliced(1);
    }
    if (value.isEmpty())
        return std::nullopt;
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (length > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        length = length * 10 + digit;
    }
    if (negative && length != 0)
        return std::nullopt;
    return length;
}

} // namespace ContentLength
