#include "viewmodel/services/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool Clipboard::writeSystemClipboard(const QString &text)
{
    QClipboard *clipboard
        = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return clipboard->text() == text;
}
