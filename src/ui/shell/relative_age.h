#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// How long ago something happened, as the sidebar's rows show it: "now" under a minute, then
// minutes ("5m"), hours ("3h"), days ("2d") and weeks ("4w"); empty for no date. `now` is the
// window's (AppViewModel.now()), so a window on a test's clock shows ages at the test's date.
class RelativeAge : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static QString text(const QDateTime &date, const QDateTime &now);
    Q_INVOKABLE QString since(const QDateTime &date, const QDateTime &now) const;
};
