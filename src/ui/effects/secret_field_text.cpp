#include "ui/effects/secret_field_text.h"

#include <QQmlEngine>

#include <algorithm>

QString SecretFieldText::masked(const QString &secret)
{
    return QString(secret.size(), bullet);
}

QString SecretFieldText::applied(const QString &secret, const QString &shown, int cursor)
{
    const qsizetype at = std::clamp<qsizetype>(cursor, 0, shown.size());
    // The text after the cursor is what stood at the end of the old text.
    const qsizetype suffix = std::min(shown.size() - at, secret.size());
    // Before it, the old bullets kept their characters; the rest up to the cursor is new.
    const qsizetype prefixLimit = std::min(at, secret.size() - suffix);
    qsizetype prefix = 0;
    while (prefix < prefixLimit && shown.at(prefix) == bullet)
        ++prefix;
    return secret.first(prefix) + shown.sliced(prefix, at - prefix) + secret.last(suffix);
}

SecretFieldText *SecretFieldText::create(QQmlEngine *, QJSEngine *)
{
    static SecretFieldText instance;
    QQmlEngine::setObjectOwnership(&instance, QQmlEngine::CppOwnership);
    return &instance;
}
