#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What a secret field (an API key, a token) holds and shows: it shows one bullet per character, so
// that neither the screen nor the accessibility tree (whose text interface reads a field's text)
// ever holds the secret; the secret is kept beside it and follows each edit of the shown text.
// Pure; GUI thread (one for the process, used by every SecretTextField).
class SecretFieldText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline constexpr QChar bullet{ 0x2022 };

    // One bullet per character of the secret.
    Q_INVOKABLE static QString masked(const QString &secret);
    // The secret after the user edited the shown text of `secret` (its bullets) into `shown`, with
    // the cursor now at `cursor`: the characters before the cursor that are not bullets of the old
    // text are what was typed or pasted there, the text after the cursor is the old end.
    Q_INVOKABLE static QString applied(const QString &secret, const QString &shown, int cursor);

    static SecretFieldText *create(QQmlEngine *, QJSEngine *);
};
