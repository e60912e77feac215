#pragma once

#include <QDateTime>
#include <QString>

// The message just sent from the composer and when its lift-off (send) animation started.
struct ComposerSendLiftOff {
    QString messageID;
    QDateTime startedAt;
    bool operator==(const ComposerSendLiftOff &) const = default;
};
