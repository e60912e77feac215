#include "ui/newchat/folder_dialog_project_chooser.h"

#include "model/logging_category.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QWindow>

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcProjectChooser, "ProjectFolderChooser", "CORVANE_NEWCHAT_DEBUG")

void FolderDialogProjectChooser::chooseFolder(QWindow *window, Completion done)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || m_dialog) {
        // Without an engine there is no dialog to show; a second request while one is open is the
        // same question asked twice.
        if (!engine)
            qCWarning(lcProjectChooser) << "no QML engine to show the folder dialog in";
        done(std::nullopt);
        return;
    }
    QQmlComponent component(engine, QUrl(u"qrc:/Corvane/Ui/NewChat/ProjectFolderDialog.qml"_s));
    QObject *dialog = component.createWithInitialProperties(
        { { u"chooser"_s, QVariant::fromValue(this) }, { u"parentWindow"_s, QVariant::fromValue(window) } });
    if (!dialog) {
        qCWarning(lcProjectChooser) << "cannot make the folder dialog:" << component.errorString();
        done(std::nullopt);
        return;
    }
    dialog->setParent(this);
    m_dialog = dialog;
    m_done = std::move(done);
    QMetaObject::invokeMethod(dialog, "open");
}

void FolderDialogProjectChooser::finish(const QUrl &folder)
{
    if (m_dialog)
        m_dialog->deleteLater();
    m_dialog.clear();
    const Completion done = std::exchange(m_done, {});
    if (!done)
        return;
    if (folder.isLocalFile())
        done(folder.toLocalFile());
    else
        done(std::nullopt);
}
