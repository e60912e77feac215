#pragma once

#include "ui/webtranscript/web_transcript_coordinator.h"
#include "web_engine_test_support.h"

#include <QQuickView>

#include <gtest/gtest.h>
#include <memory>

// A transcript page in its QML view, offscreen, with a coordinator of its own; the process-wide
// document cache starts empty.
class TranscriptPageTest : public testing::Test
{
protected:
    TranscriptPageTest();
    ~TranscriptPageTest() override;

    // Sets the content and waits until the page has reported ready for it.
    void show(const WebTranscriptContent &content);
    bool waitForReady();
    QVariant evaluate(const QString &script) { return WebEngineTest::evaluate(webView(), script); }
    bool waitForPage(const QString &expression) { return WebEngineTest::waitFor(webView(), expression); }
    // A real mouse click on the centre of the first element the selector finds.
    void click(const QString &selector);
    QQuickItem *webView() const { return m_coordinator->webView(); }

    std::unique_ptr<WebTranscriptCoordinator> m_coordinator;
    std::unique_ptr<QQuickView> m_view;
};
