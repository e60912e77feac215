#include "ui/richcontent/image_preview_panel_view_model.h"

#include "ui/richcontent/attachment_image_geometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>

ImagePreviewPanelViewModel::ImagePreviewPanelViewModel(QObject *parent)
    : QObject(parent)
{ }

ImagePreviewPanelViewModel::~ImagePreviewPanelViewModel()
{
    if (m_watching)
        qApp->removeEventFilter(this);
}

void ImagePreviewPanelViewModel::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    updateSize(QGuiApplication::primaryScreen());
}

void ImagePreviewPanelViewModel::setImagePixelSize(QSizeF size)
{
    if (size == m_imagePixelSize)
        return;
    m_imagePixelSize = size;
    updateSize(QGuiApplication::primaryScreen());
}

void ImagePreviewPanelViewModel::setPanel(QWindow *panel)
{
    if (panel == m_panel)
        return;
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (m_panel) {
        connect(m_panel, &QWindow::activeChanged, this, [this] {
            if (m_isShown && m_panel && !m_panel->isActive())
                close();
        });
        connect(m_panel, &QWindow::visibleChanged, this, [this] {
            if (m_isShown && m_panel && !m_panel->isVisible())
                close();
        });
    }
    Q_EMIT panelChanged();
}

void ImagePreviewPanelViewModel::updateSize(const QScreen *screen)
{
    const QSizeF pixels = AttachmentImageGeometry::attachmentPixelSize(m_path, m_imagePixelSize);
    m_previewSize = AttachmentImageGeometry::previewPanelSize(
        pixels, screen ? std::optional(QSizeF(screen->availableGeometry().size())) : std::nullopt);
    Q_EMIT pathChanged();
}

QScreen *ImagePreviewPanelViewModel::targetScreen(QWindow *nearWindow) const
{
    if (m_panel && m_panel->isVisible() && m_panel->screen())
        return m_panel->screen();
    if (nearWindow && nearWindow->screen())
        return nearWindow->screen();
    if (QWindow *focus = QGuiApplication::focusWindow(); focus && focus->screen())
        return focus->screen();
    if (QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

QRectF ImagePreviewPanelViewModel::centredFrame(QSizeF size, const QRectF &screenGeometry)
{
    const QPointF centre = screenGeometry.center();
    return { std::round(centre.x() - size.width() / 2), std::round(centre.y() - size.height() / 2), size.width(),
        size.height() };
}

void ImagePreviewPanelViewModel::show(QWindow *nearWindow)
{
    if (m_hasClosed || !m_panel)
        return;
    if (QScreen *screen = targetScreen(nearWindow)) {
        updateSize(screen);
        m_panel->setScreen(screen);
        m_panel->setGeometry(centredFrame(m_previewSize, screen->geometry()).toRect());
    }
    m_panel->show();
    m_panel->raise();
    m_panel->requestActivate();
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    if (!m_isShown) {
        m_isShown = true;
        Q_EMIT shownChanged();
    }
}

void ImagePreviewPanelViewModel::close()
{
    if (m_hasClosed)
        return;
    m_hasClosed = true;
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
    m_isShown = false;
    if (m_panel)
        m_panel->hide();
    Q_EMIT shownChanged();
    Q_EMIT closed();
}

bool ImagePreviewPanelViewModel::eventFilter(QObject *watched, QEvent *event)
{
    // A press in any other window of the application closes the panel; the press goes on to its
    // target.
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *window = qobject_cast<QWindow *>(watched); window && window != m_panel)
            close();
    }
    return false;
}
