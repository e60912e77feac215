#pragma once

#include "viewmodel/terminal/dock_terminal_view_model.h"

#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>

#include <memory>
#include <optional>

// The terminal screen of the dock: draws its session's cells and sends it what the user types,
// pastes and resizes. It follows its model's tokens: each new positive launch token gives a fresh
// session (a clean screen, an empty scrollback) running the model's shell, each new focus token
// takes the keyboard focus one turn later. Dropping the item, or making it inactive, ends its
// shell's process group.
class TerminalScreenItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TerminalScreen)
    Q_PROPERTY(DockTerminalViewModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(int rows READ rows NOTIFY gridChanged)
    Q_PROPERTY(int scrollOffset READ scrollOffset NOTIFY scrollOffsetChanged)
    // While false the screen runs no shell: going inactive ends the shell's process group, and the
    // next launch token after it becomes active again starts a new one.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit TerminalScreenItem(QQuickItem *parent = nullptr);
    ~TerminalScreenItem() override;

    DockTerminalViewModel *model() const { return m_model; }
    void setModel(DockTerminalViewModel *model);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    int columns() const;
    int rows() const;
    // Lines scrolled back from the bottom of the output.
    int scrollOffset() const { return m_scrollOffset; }
    // The running session, if any (tests read its screen and its shell's process id).
    TerminalSession *session() const { return m_session.get(); }

    Q_INVOKABLE QString screenText() const;
    Q_INVOKABLE void copySelection();
    Q_INVOKABLE void pasteClipboard();

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void modelChanged();
    void gridChanged();
    void scrollOffsetChanged();
    void activeChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyModel();
    void launchShell();
    QSize gridForSize(QSizeF size) const;
    QPoint cellAt(QPointF position) const; // (column, session line)
    void setScrollOffset(int offset);
    bool isSelected(int line, int column) const;
    QString selectedText() const;
    void paintLine(QPainter *painter, int line, qreal y);

    QPointer<DockTerminalViewModel> m_model;
    std::unique_ptr<TerminalSession> m_session;
    int m_lastLaunchToken = -1;
    int m_lastFocusToken = -1;
    QFont m_font;
    QFont m_boldFont;
    qreal m_cellWidth = 7;
    qreal m_cellHeight = 14;
    qreal m_ascent = 11;
    int m_scrollOffset = 0;
    bool m_active = true;
    std::optional<QPoint> m_selectionAnchor;
    std::optional<QPoint> m_selectionEnd;
};
