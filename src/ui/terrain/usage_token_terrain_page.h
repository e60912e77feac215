#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QString>
#include <QUrl>
#include <QWebEngineNavigationRequest>

// The token terrain's page for its web view: the document made from the peaks' JSON, served through
// the transcript pages' profile (no request leaves the application) at an address that changes only
// when the document's text does, so a dashboard that redraws with the same peaks keeps the page and
// the user's camera. The view navigates to nothing but that address. GUI thread.
class UsageTokenTerrainPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString peaksJson READ peaksJson WRITE setPeaksJson NOTIFY peaksJsonChanged)
    // The address of the current document; empty until the peaks are set.
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    // How many documents were handed out: one more with each change of the page's text.
    Q_PROPERTY(int documentCount READ documentCount NOTIFY urlChanged)
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)

public:
    explicit UsageTokenTerrainPage(QObject *parent = nullptr);
    ~UsageTokenTerrainPage() override;

    QString peaksJson() const { return m_peaksJson; }
    void setPeaksJson(const QString &json);
    QUrl url() const { return m_url; }
    int documentCount() const { return m_documentCount; }
    QQuickWebEngineProfile *profile() const;

    // Lets the view load the current document and nothing else (links, scripts, drops, reloads of
    // other addresses are refused).
    Q_INVOKABLE void handleNavigationRequest(QWebEngineNavigationRequest *request) const;
    // Keeps a drag that starts on the view with the view, so that a Flickable around it (the
    // dashboard's page) does not take it over to scroll: the page orbits its camera with it. The
    // engine draws into child items of the view that it replaces as it likes, so each new one is
    // told too.
    Q_INVOKABLE void keepDragsIn(QQuickItem *view);
    // Makes the view and its page's nodes report their places on the screen to assistive technology.
    Q_INVOKABLE void showToAssistiveTechnology(QQuickItem *view) const;

Q_SIGNALS:
    void peaksJsonChanged();
    void urlChanged();

private:
    QString m_peaksJson;
    QString m_lastLoadedHtml;
    QString m_token;
    QUrl m_url;
    int m_documentCount = 0;
    QString m_instance;
};
