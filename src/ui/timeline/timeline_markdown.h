#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Chat text as the run views show it, until the markdown views of the conversation take their
// place: markdown made into the rich text a TextEdit draws, with raw HTML kept as text and every
// image shown as "[Image: <name>]", so agent output never makes the view fetch a file or an
// address. Results are cached by text (process-wide, within a byte budget). GUI thread only
// (QTextDocument needs the application's fonts).
class TimelineMarkdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The rich text of a markdown text; the plain text escaped when markdown is off.
    Q_INVOKABLE static QString richText(const QString &markdown, bool markdownEnabled);
    // Opens a link outside the application: http, https and mailto only. Whether it opened one.
    Q_INVOKABLE static bool openLink(const QUrl &link);
};
