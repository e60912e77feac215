#pragma once

#include "ui/newchat/new_chat_bubble_capturer.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Catches a message's bubble on the transcript page: the page tells where the message's content
// lies, the web view is grabbed as an image and the bubble's part is cut into particles. The
// particles land where the bubble lies once the transcript stands untransformed in its place
// (`transcriptItem`, whose own scale the hand-off animates), in window coordinates. GUI thread.
class TranscriptPageBubbleCapturer : public NewChatBubbleCapturer
{
    Q_OBJECT
    QML_ELEMENT
    // The page's WebEngineView.
    Q_PROPERTY(QQuickItem *webView READ webView WRITE setWebView NOTIFY webViewChanged)
    // The item holding the page whose own transform is left out of the landing place; none: the
    // place on screen now.
    Q_PROPERTY(QQuickItem *transcriptItem READ transcriptItem WRITE setTranscriptItem NOTIFY transcriptItemChanged)

public:
    explicit TranscriptPageBubbleCapturer(QObject *parent = nullptr);

    QQuickItem *webView() const { return m_webView; }
    void setWebView(QQuickItem *webView);
    QQuickItem *transcriptItem() const { return m_transcriptItem; }
    void setTranscriptItem(QQuickItem *item);

    void capture(const QString &messageID, int maximumParticleCount, Completion done) override;

    // The script that answers the bounds of the message's bubble in the page ([x, y, width, height]
    // in CSS pixels of the viewport), or null when it is not shown.
    static QString boundsScript(const QString &messageID);
    // The landing place, in window coordinates, of `bounds` given in the web view's coordinates.
    QRectF landingFrame(const QRectF &bounds) const;

Q_SIGNALS:
    void webViewChanged();
    void transcriptItemChanged();

private:
    void grab(const QString &messageID, const QRectF &bounds, int maximumParticleCount, Completion done);

    QPointer<QQuickItem> m_webView;
    QPointer<QQuickItem> m_transcriptItem;
};
