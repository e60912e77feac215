#pragma once

#include <QRandomGenerator>
#include <QString>

// A short text of characters drawn from `alphabet`, of a length drawn from [minLength, maxLength):
// the inputs with which the hand-written scanners are compared to the patterns they stand for.
inline QString randomText(QRandomGenerator &random, const QString &alphabet, int minLength, int maxLength)
{
    QString text;
    const int length = random.bounded(minLength, maxLength);
    for (int i = 0; i < length; ++i)
        text += alphabet[random.bounded(alphabet.size())];
    return text;
}
