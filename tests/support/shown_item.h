#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Shows an item in a window of its own and draws one frame, so that shaders and images load. The
// item is taken out of the window again when this goes.
class ShownItem
{
public:
    ShownItem(QObject *object, QSize size)
    {
        window.resize(size);
        item = qobject_cast<QQuickItem *>(object);
        if (!item)
            return;
        item->setParentItem(window.contentItem());
        if (item->width() <= 0)
            item->setSize(QSizeF(size));
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        window.grabWindow();
    }
    ~ShownItem()
    {
        if (item)
            item->setParentItem(nullptr);
    }

    QQuickWindow window;
    QQuickItem *item = nullptr;
};
