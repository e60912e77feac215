#pragma once

#include "wait_until.h"

#include <QByteArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

// Finds the git views' items in a shown window (its popups included) and drives them with the
// mouse and keyboard as a person would.
class GitViewDriver
{
public:
    explicit GitViewDriver(QQuickWindow &window)
        : m_window(window)
    { }

    // The first item by object name, in the window or its popups; only a visible one unless told.
    QQuickItem *item(const QString &name, bool visibleOnly = true, QQuickItem *within = nullptr) const
    {
        QList<QQuickItem *> items{ within ? within : m_window.contentItem() };
        for (qsizetype i = 0; i < items.size(); ++i) {
            QQuickItem *candidate = items.at(i);
            if (candidate->objectName() == name && (!visibleOnly || candidate->isVisible()))
                return candidate;
            items.append(candidate->childItems());
        }
        return nullptr;
    }
    // The visible text item showing exactly this text.
    QQuickItem *textItem(const QString &text) const
    {
        QList<QQuickItem *> items{ m_window.contentItem() };
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i)->isVisible() && items.at(i)->property("text").toString() == text
                && items.at(i)->inherits("QQuickText"))
                return items.at(i);
            items.append(items.at(i)->childItems());
        }
        return nullptr;
    }
    static QPoint centre(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    bool click(QQuickItem *target)
    {
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        QTest::mouseClick(&m_window, Qt::LeftButton, {}, centre(target));
        return true;
    }
    bool click(const QString &name) { return click(item(name)); }
    // Keeps the pointer over the point: other test windows on the same display can take it away,
    // so a wait for what hovering shows points again on every turn.
    void pointAt(QPoint point)
    {
        QTest::mouseMove(&m_window, point + QPoint(m_jiggle, 0));
        m_jiggle = 1 - m_jiggle;
    }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&m_window, c.toLatin1());
    }

    // Opens the diff panel's row of the file and waits until its lines show. A refresh may replace
    // any row, so no item is kept from one turn of the event loop to the next: each is found again.
    void openFile(const QString &path)
    {
        ASSERT_TRUE(waitUntil([&] { return click(textItem(path)); })) << path.toStdString();
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("diffLines")) != nullptr; }));
    }
    // The row of the diff line that shows this text, found anew.
    QQuickItem *diffLineRow(const QString &lineText) const
    {
        QQuickItem *text = textItem(lineText);
        return text ? text->parentItem()->parentItem()->parentItem() : nullptr;
    }
    // Hovers the diff line with that text and presses the button of its capsule.
    void pressLineButton(const QString &lineText, const QString &button)
    {
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *text = textItem(lineText);
            if (!text)
                return false;
            pointAt(centre(text));
            // The hover shows the capsule in a later turn; the row is looked up again then.
            QQuickItem *row = diffLineRow(lineText);
            QQuickItem *target = row ? item(button, true, row) : nullptr;
            return target && click(target);
        })) << lineText.toStdString()
            << " " << button.toStdString();
    }

    // Saves a picture of the window into the folder CORVANE_GIT_VIEW_SCREENSHOTS names, if any.
    void saveScreenshot(const char *name) const
    {
        if (const QByteArray folder = qgetenv("CORVANE_GIT_VIEW_SCREENSHOTS"); !folder.isEmpty())
            m_window.grabWindow().save(
                QString::fromLocal8Bit(folder) + u'/' + QLatin1StringView(name) + QStringLiteral(".png"));
    }

    // The changed lines of a diff, without its headers.
    static QStringList changedLines(const QByteArray &diff)
    {
        QStringList lines;
        for (const QByteArray &line : diff.split('\n')) {
            if ((line.startsWith('+') || line.startsWith('-')) && !line.startsWith("+++") && !line.startsWith("---"))
                lines.append(QString::fromUtf8(line));
        }
        return lines;
    }

private:
    QQuickWindow &m_window;
    int m_jiggle = 0;
};
