#pragma once

// A window's features over a test's services, built by the window's own builder
// (viewmodel/window/window_features.h) without a view model: `Built<StreamFeatures>` for the
// features up to the start-up, whose requests' sends and stops nothing carries out,
// `Built<WindowFeatures>` for the whole window. Beside them a test holds what a window gives them:
// the object that owns the faces and guards the features' work, and the other windows, none
// unless a test lists one. What the requests ask of the runs is recorded by `runCommands`.
// (ThreadFeatures, the layer below, takes the services alone.)

#include "viewmodel/lookups/other_windows.h"
#include "viewmodel/window/window_features.h"

#include <QList>
#include <QObject>

#include <functional>

// What the requests asked of the runs through their signals; nothing more is carried out unless a
// test names what carries it out (`forwardSend`, `forwardCancel`).
struct RecordedRunCommands {
    QList<SendMessageRequest> sent;
    QList<std::pair<QUuid, bool>> cancelled;
    std::function<void(const SendMessageRequest &)> forwardSend;
    std::function<void(const QUuid &, bool)> forwardCancel;

    void follow(Requests &requests, QObject *window)
    {
        QObject::connect(&requests, &Requests::sendRequested, window, [this](const SendMessageRequest &request) {
            sent.append(request);
            if (forwardSend)
                forwardSend(request);
        });
        QObject::connect(&requests, &Requests::runCancelRequested, window, [this](const QUuid &runID, bool quietly) {
            cancelled.append({ runID, quietly });
            if (forwardCancel)
                forwardCancel(runID, quietly);
        });
    }
};

// The other windows a test lists (none at first).
class ListedWindows final : public OtherWindows
{
public:
    QList<PeerWindow> windows;
    QList<PeerWindow> list() const override { return windows; }
};

// What a test holds in a window's place; it outlives the features built over it.
struct TestWindowHolder {
    QObject window;
    ListedWindows otherWindows;
    RecordedRunCommands runCommands;
};

template <typename Features> struct Built : TestWindowHolder, Features {
    explicit Built(Services services)
        : Features(std::move(services), otherWindows, TestWindowHolder::window)
    {
        runCommands.follow(this->requests, &window);
    }
    // The holder's object, as the features know it.
    using Features::window;
};
