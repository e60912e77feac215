#pragma once

#include "page_fixtures.h"
#include "qt_test_printers.h"
#include "transcript_page_fixture.h"

#include <QJsonValue>
#include <QList>
#include <QString>

// The transcript page in its view, driven through the coordinator as the application drives it,
// with the page's own state read back from its DOM.
class PageScriptTest : public TranscriptPageTest
{
protected:
    // A thread of the given messages, markdown on.
    static WebTranscriptContent thread(QList<ChatMessage> messages);
    // The thread of a question (U1) and the live run R1 that answers it (A1), its answer so far
    // `written`.
    static WebTranscriptContent liveRunThread(const QString &written);

    // Shows the content; a later call with the same thread and a longer newest message patches the
    // streaming row, so wait for what the patch shows with waitForPage.
    void update(const WebTranscriptContent &content);

    // After every patch the page keeps what the expression gives, as JSON, in window.cvAfterPatch:
    // read once the patch's script is done (its reveal started), before any timer of the page runs.
    void recordAfterEveryPatch(const QString &expression);
    QJsonValue afterPatch();
    // The number of patches the page has applied since recordAfterEveryPatch.
    int patchCount();
    // Sets the newest message of `messages` to `text`, updates the page and waits for the patch that
    // brings it (recordAfterEveryPatch first); whether it came.
    bool patchNewest(QList<ChatMessage> &messages, const QString &text);

    // The streaming row's content as the page shows it (the groups a long answer keeps its settled
    // elements in dissolved), and as a full render of the message draws it (once no reveal is running
    // the two are the same).
    QString streamingContentHTML();
    QString fullRenderContentHTML(const ChatMessage &message);

    // The page's scroll offset and its largest.
    double scrollY() { return evaluate(QStringLiteral("window.scrollY")).toDouble(); }
    double maxScrollY();
};
