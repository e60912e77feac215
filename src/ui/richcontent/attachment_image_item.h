#pragma once

#include "ui/richcontent/image_preview_panel_view_model.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An attachment image from the attachment image cache, drawn in a rounded rectangle: the preview
// (sized by `pixelSize`) or the full image. It loads while it is shown: appearing starts the load
// (or takes the held image at once), disappearing cancels it so that a late result changes nothing
// (the decode itself still fills the cache). A load that gives no image leaves `status` Failed and
// the next appearance tries again. The item makes the large preview of its image that its card
// opens, one at a time: a closed one stays until the next opens or the item goes. GUI thread.
class AttachmentImageItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(double pixelSize READ pixelSize WRITE setPixelSize NOTIFY pathChanged)
    Q_PROPERTY(bool fullResolution READ fullResolution WRITE setFullResolution NOTIFY pathChanged)
    Q_PROPERTY(bool fillsFrame READ fillsFrame WRITE setFillsFrame NOTIFY lookChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QSizeF imageSize READ imageSize NOTIFY statusChanged)
    // The last large preview opened; null before the first.
    Q_PROPERTY(ImagePreviewPanelViewModel *largerPreview READ largerPreview NOTIFY largerPreviewChanged)

public:
    enum class Status { Empty, Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit AttachmentImageItem(QQuickItem *parent = nullptr);

    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    double pixelSize() const { return m_pixelSize; }
    void setPixelSize(double size);
    bool fullResolution() const { return m_fullResolution; }
    void setFullResolution(bool full);
    bool fillsFrame() const { return m_fillsFrame; }
    void setFillsFrame(bool fills);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    Status status() const { return m_status; }
    QSizeF imageSize() const { return m_image.size(); }
    const QImage &image() const { return m_image; }
    ImagePreviewPanelViewModel *largerPreview() const { return m_largerPreview; }
    // A new large preview of the image, unless one is open.
    Q_INVOKABLE void openLargerPreview();
    // Closes the open large preview, if any.
    Q_INVOKABLE void closeLargerPreview();

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void pathChanged();
    void lookChanged();
    void statusChanged();
    void largerPreviewChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool isShown() const;
    void startLoad();
    // A running load's result is dropped; the image already shown stays.
    void cancelLoad();
    // For a new path or size: nothing shows until the new image arrives.
    void forgetImage();
    void setStatus(Status status);

    QString m_path;
    double m_pixelSize = 440;
    bool m_fullResolution = false;
    bool m_fillsFrame = false;
    double m_radius = 0;
    Status m_status = Status::Empty;
    QImage m_image;
    QPointer<ImagePreviewPanelViewModel> m_largerPreview;
    quint64 m_generation = 0; // a load applies its result only while it is still the current one
};
