#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Texts the message bubbles and the run card show that are made from a message's values.
class BubbleText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The files a message carried, by name: "Attached: report.pdf, screen.png"; empty for none.
    Q_INVOKABLE static QString attachmentLine(const QStringList &paths);
    // What a run card says of its run: the activity while it runs ("Thinking…"), else how it ended
    // ("Done", "Failed", "Stopped").
    Q_INVOKABLE static QString runHeadline(const QString &status, const QString &activity);
    // A finished background task: "Explorer completed · 2m 5s".
    Q_INVOKABLE static QString taskNotificationLine(const QVariantMap &notification);
};
