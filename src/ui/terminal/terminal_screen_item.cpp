#include "ui/terminal/terminal_screen_item.h"

#include "ui/terminal/terminal_palette.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

TerminalScreenItem::TerminalScreenItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setFlag(ItemAcceptsInputMethod, false);
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton);
    setFillColor(TerminalPalette::background());
    setOpaquePainting(true);
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setStyleHint(QFont::Monospace);
    m_font.setPixelSize(12);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    const QFontMetricsF metrics(m_font);
    m_cellWidth = metrics.horizontalAdvance(u'M');
    m_cellHeight = std::ceil(metrics.lineSpacing());
    m_ascent = metrics.ascent();
}

TerminalScreenItem::~TerminalScreenItem() = default;

void TerminalScreenItem::setModel(DockTerminalViewModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    if (m_model) {
        connect(m_model, &DockTerminalViewModel::launchTokenChanged, this, &TerminalScreenItem::applyModel);
        connect(m_model, &DockTerminalViewModel::focusTokenChanged, this, &TerminalScreenItem::applyModel);
    }
    Q_EMIT modelChanged();
    if (isComponentComplete())
        applyModel();
}

void TerminalScreenItem::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!m_active) {
        m_session.reset();
        m_selectionAnchor.reset();
        m_selectionEnd.reset();
        update();
    }
    Q_EMIT activeChanged();
    if (m_active && isComponentComplete())
        applyModel();
}

void TerminalScreenItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    applyModel();
}

int TerminalScreenItem::columns() const
{
    return m_session ? m_session->columns() : gridForSize(size()).width();
}

int TerminalScreenItem::rows() const
{
    return m_session ? m_session->rows() : gridForSize(size()).height();
}

void TerminalScreenItem::applyModel()
{
    if (!m_model || !m_active)
        return;
    if (m_model->launchToken() > 0 && m_model->launchToken() != m_lastLaunchToken) {
        m_lastLaunchToken = m_model->launchToken();
        launchShell();
    }
    if (m_model->focusToken() != m_lastFocusToken) {
        m_lastFocusToken = m_model->focusToken();
        QTimer::singleShot(0, this, [this] {
            if (window())
                forceActiveFocus(Qt::OtherFocusReason);
        });
    }
}

void TerminalScreenItem::launchShell()
{
    // Every launch starts on a clean screen with an empty scrollback.
    m_session.reset();
    m_selectionAnchor.reset();
    m_selectionEnd.reset();
    setScrollOffset(0);
    const QSize grid = gridForSize(size());
    m_session = m_model->startSession(grid,
        { TerminalPalette::foreground().rgb(), TerminalPalette::background().rgb(), TerminalPalette::ansiColors() });
    connect(m_session.get(), &TerminalSession::screenChanged, this, [this] { update(); });
    Q_EMIT gridChanged();
    update();
}

QSize TerminalScreenItem::gridForSize(QSizeF size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return { 80, 24 };
    return { std::max(2, int(size.width() / m_cellWidth)), std::max(1, int(size.height() / m_cellHeight)) };
}

void TerminalScreenItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    if (m_session) {
        const QSize grid = gridForSize(newGeometry.size());
        if (grid.width() != m_session->columns() || grid.height() != m_session->rows()) {
            m_session->resize(grid.width(), grid.height());
            setScrollOffset(std::min(m_scrollOffset, m_session->scrollbackCount()));
        }
    }
    Q_EMIT gridChanged();
}

QString TerminalScreenItem::screenText() const
{
    return m_session ? m_session->screenText() : QString();
}

void TerminalScreenItem::setScrollOffset(int offset)
{
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    Q_EMIT scrollOffsetChanged();
    update();
}

QPoint TerminalScreenItem::cellAt(QPointF position) const
{
    const int column = std::clamp(int(position.x() / m_cellWidth), 0, std::max(0, columns() - 1));
    const int row = std::clamp(int(position.y() / m_cellHeight), 0, std::max(0, rows() - 1));
    return { column, row - m_scrollOffset };
}

bool TerminalScreenItem::isSelected(int line, int column) const
{
    if (!m_selectionAnchor || !m_selectionEnd || *m_selectionAnchor == *m_selectionEnd)
        return false;
    QPoint from = *m_selectionAnchor;
    QPoint to = *m_selectionEnd;
    if (to.y() < from.y() || (to.y() == from.y() && to.x() < from.x()))
        std::swap(from, to);
    if (line < from.y() || line > to.y())
        return false;
    if (line == from.y() && column < from.x())
        return false;
    return !(line == to.y() && column > to.x());
}

QString TerminalScreenItem::selectedText() const
{
    if (!m_session || !m_selectionAnchor || !m_selectionEnd || *m_selectionAnchor == *m_selectionEnd)
        return {};
    return m_session->text(*m_selectionAnchor, *m_selectionEnd);
}

void TerminalScreenItem::copySelection()
{
    if (const QString text = selectedText(); !text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TerminalScreenItem::pasteClipboard()
{
    if (m_session)
        m_session->paste(QGuiApplication::clipboard()->text());
}

void TerminalScreenItem::keyPressEvent(QKeyEvent *event)
{
    if (!m_session) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool controlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (controlShift && event->key() == Qt::Key_C) {
        copySelection();
        return;
    }
    if ((controlShift && event->key() == Qt::Key_V)
        || (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_Insert)) {
        pasteClipboard();
        return;
    }
    if (modifiers == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        const int page = std::max(1, rows() - 1) * (event->key() == Qt::Key_PageUp ? 1 : -1);
        setScrollOffset(std::clamp(m_scrollOffset + page, 0, m_session->scrollbackCount()));
        return;
    }
    if (!m_session->sendKey(event->key(), modifiers, event->text())) {
        event->ignore();
        return;
    }
    // Typing brings the view back to the prompt.
    setScrollOffset(0);
}

void TerminalScreenItem::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::MiddleButton) {
        if (m_session && QGuiApplication::clipboard()->supportsSelection())
            m_session->paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    m_selectionAnchor = cellAt(event->position());
    m_selectionEnd = m_selectionAnchor;
    update();
}

void TerminalScreenItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selectionAnchor)
        return;
    m_selectionEnd = cellAt(event->position());
    update();
}

void TerminalScreenItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection()) {
        if (const QString text = selectedText(); !text.isEmpty())
            clipboard->setText(text, QClipboard::Selection);
    }
}

void TerminalScreenItem::wheelEvent(QWheelEvent *event)
{
    if (!m_session)
        return;
    const int lines = event->angleDelta().y() / 40; // three lines a notch
    setScrollOffset(std::clamp(m_scrollOffset + lines, 0, m_session->scrollbackCount()));
}

void TerminalScreenItem::focusInEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusInEvent(event);
    update();
}

void TerminalScreenItem::focusOutEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusOutEvent(event);
    update();
}

void TerminalScreenItem::paintLine(QPainter *painter, int line, qreal y)
{
    const int columnCount = m_session->columns();
    const qreal baseline = y + m_ascent;
    int column = 0;
    while (column < columnCount) {
        const TerminalSession::Cell first = m_session->cell(line, column);
        QRgb foreground = first.reverse ? first.background : first.foreground;
        QRgb background = first.reverse ? first.foreground : first.background;
        const bool paintsBackground = first.reverse || !first.defaultBackground;
        // A run of cells drawn with one pen: same colours and attributes, plain single-width text.
        QString run = first.codepoints[0] ? first.text() : u" "_s;
        int end = column + std::max(1, int(first.width));
        const bool simple = first.width == 1 && first.codepoints[0] < 0x2500 && first.codepoints[1] == 0;
        while (simple && end < columnCount) {
            const TerminalSession::Cell next = m_session->cell(line, end);
            if (next.width != 1 || next.codepoints[1] != 0 || next.codepoints[0] >= 0x2500
                || next.foreground != first.foreground || next.background != first.background
                || next.defaultBackground != first.defaultBackground || next.bold != first.bold
                || next.italic != first.italic || next.underline != first.underline || next.reverse != first.reverse
                || next.strike != first.strike)
                break;
            if (next.codepoints[0])
                run += QChar::fromUcs4(next.codepoints[0]);
            else
                run += u' ';
            ++end;
        }
        const QRectF area(column * m_cellWidth, y, (end - column) * m_cellWidth, m_cellHeight);
        if (paintsBackground)
            painter->fillRect(area, QColor::fromRgb(background));
        if (!run.trimmed().isEmpty()) {
            QFont font = first.bold ? m_boldFont : m_font;
            font.setItalic(first.italic);
            font.setUnderline(first.underline);
            font.setStrikeOut(first.strike);
            painter->setFont(font);
            painter->setPen(QColor::fromRgb(foreground));
            painter->drawText(QPointF(area.left(), baseline), run);
        }
        for (int c = column; c < end; ++c) {
            if (isSelected(line, c))
                painter->fillRect(QRectF(c * m_cellWidth, y, m_cellWidth, m_cellHeight), TerminalPalette::selection());
        }
        column = end;
    }
}

void TerminalScreenItem::paint(QPainter *painter)
{
    if (!m_session)
        return;
    const int rowCount = m_session->rows();
    for (int row = 0; row < rowCount; ++row)
        paintLine(painter, row - m_scrollOffset, row * m_cellHeight);
    if (m_scrollOffset != 0 || !m_session->isCursorVisible())
        return;
    // The caret follows the keyboard focus: a filled block while focused, an outline otherwise.
    const QPoint cursor = m_session->cursorPosition();
    const QRectF caret(cursor.x() * m_cellWidth, cursor.y() * m_cellHeight, m_cellWidth, m_cellHeight);
    if (hasActiveFocus()) {
        painter->fillRect(caret, TerminalPalette::caret());
        const TerminalSession::Cell under = m_session->cell(cursor.y(), cursor.x());
        if (under.codepoints[0]) {
            painter->setFont(under.bold ? m_boldFont : m_font);
            painter->setPen(TerminalPalette::background());
            painter->drawText(QPointF(caret.left(), caret.top() + m_ascent), under.text());
        }
    } else {
        painter->setPen(TerminalPalette::caret());
        painter->drawRect(caret.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
