#pragma once

#include "qml_test_loader.h"
#include "shown_item.h"
#include "ui/richcontent/rich_content_clock.h"
#include "virtual_clock.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QString>
#include <QUrl>

// A view of the rich content module by file name ("ChatMarkdownView").
inline QUrl richContentView(const char *name)
{
    return QUrl(QStringLiteral("qrc:/Corvane/Ui/RichContent/%1.qml").arg(QLatin1StringView(name)));
}

// The rich content views' delays run on a virtual clock while this lives.
class RichContentVirtualTime
{
public:
    RichContentVirtualTime() { RichContentClock::setForTesting(&clock); }
    ~RichContentVirtualTime() { RichContentClock::setForTesting(nullptr); }
    VirtualClock clock;
};

// The first item below `root` (itself included) with the object name.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Saves a picture of the window when CORVANE_RICHCONTENT_SHOTS names a folder (for looking at the
// views by eye); does nothing otherwise.
inline void saveShot(QQuickWindow &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVANE_RICHCONTENT_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grabWindow().save(folder + u'/' + name + QStringLiteral(".png"));
}
