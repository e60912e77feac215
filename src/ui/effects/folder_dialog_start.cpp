#include "ui/effects/folder_dialog_start.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

QString &lastChosenFolder()
{
    static QString folder;
    return folder;
}

// The chooser's bar of path parts, which holds its path field (Qt's own type).
QQuickItem *pathBar(QQuickItem *root)
{
    QList<QQuickItem *> pending{ root };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->inherits("QQuickFolderBreadcrumbBar") && item->isVisible())
            return item;
        pending.append(item->childItems());
    }
    return nullptr;
}

} // namespace

QUrl FolderDialogStart::folder()
{
    const QString &chosen = lastChosenFolder();
    if (!chosen.isEmpty()) {
        const QString parent = QFileInfo(chosen).path();
        if (QFileInfo(parent).isDir())
            return QUrl::fromLocalFile(parent);
    }
    return QUrl::fromLocalFile(QDir::homePath());
}

void FolderDialogStart::remember(const QUrl &chosen)
{
    if (chosen.isLocalFile() && !chosen.toLocalFile().isEmpty())
        lastChosenFolder() = QDir::cleanPath(chosen.toLocalFile());
}

bool FolderDialogStart::showPathField(QWindow *window)
{
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    QQuickItem *bar = quickWindow ? pathBar(quickWindow->contentItem()) : nullptr;
    auto *field = bar ? bar->property("textField").value<QQuickItem *>() : nullptr;
    if (!field)
        return false;
    if (auto *parts = bar->property("contentItem").value<QQuickItem *>())
        parts->setVisible(false);
    // The folder the chooser shows, as a path to edit (Qt's own toggle writes it so, too).
    if (const auto *dialog = bar->property("dialog").value<QObject *>()) {
        const QUrl shown = dialog->property("currentFolder").toUrl();
        if (shown.isLocalFile())
            field->setProperty("text", QDir::toNativeSeparators(shown.toLocalFile()));
    }
    // The keyboard stays where the chooser put it, so that Escape still closes the chooser.
    field->setVisible(true);
    return true;
}

FolderDialogStart *FolderDialogStart::create(QQmlEngine *, QJSEngine *)
{
    static FolderDialogStart instance;
    QQmlEngine::setObjectOwnership(&instance, QQmlEngine::CppOwnership);
    return &instance;
}
