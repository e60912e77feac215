#include "platform/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool SystemClipboard::write(const QString &text)
{
    QClipboard *clipboard
        = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return clipboard->text() == text;
}
