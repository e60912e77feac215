#pragma once

#include "viewmodel/newchat/new_chat_coalescence.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Catches the first message's bubble as it shows in the transcript and cuts it into particles. The
// transcript that draws the message provides one; the conversation pane asks it shortly before the
// first message's impact. GUI thread only.
class NewChatBubbleCapturer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the transcript")

public:
    using Completion = std::function<void(NewChatCoalescencePointer coalescence)>;

    using QObject::QObject;

    // Catches the message's bubble in at most `maximumParticleCount` particles and calls `done`
    // once, on the GUI thread, with the result, or with null on any failure (no such message shown,
    // nothing to see, too few particles); the caller then shows the bubble without the effect.
    virtual void capture(const QString &messageID, int maximumParticleCount, Completion done) = 0;
};
