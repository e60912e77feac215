#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sign-in gate's Kimi Code route: the key as typed, whether Connect may be pressed, and the
// last failure shown under the key row. The key goes to the view model as typed; it is held only
// while the gate is on screen (the window's content gate makes it as the gate shows and lets it go
// after the gate has gone) and never shown in the clear.
class LoginGateKimiKey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY keyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    using QObject::QObject;

    QString key() const { return m_key; }
    void setKey(const QString &key);
    // A key that is more than white space and line breaks. Typing never clears the error.
    bool canConnect() const;
    QString error() const { return m_error; }

    // The view model's answer to a Connect: an empty error empties the field and the error line;
    // otherwise the error stays shown and the key stays in the field.
    Q_INVOKABLE void finishConnect(const QString &error);

Q_SIGNALS:
    void keyChanged();
    void errorChanged();

private:
    QString m_key;
    QString m_error;
};
