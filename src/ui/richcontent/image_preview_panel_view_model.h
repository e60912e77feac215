#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QScreen;

// The large preview of one attachment image, from opening to closing: its size (the image's pixel
// size, shrunk to fit 70 % of the screen), where it stands (centred on the screen the user works
// on), and its closing, which happens once: by the close button, when the panel stops being the
// active window, when the user presses a mouse button in any other window of the application (the
// press still reaches its target), or when the card that opened it goes. After closing, show does
// nothing. The image item of the card makes one each time the card opens its large preview. GUI
// thread.
class ImagePreviewPanelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the image item of its card")
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QSizeF imagePixelSize READ imagePixelSize WRITE setImagePixelSize NOTIFY pathChanged)
    Q_PROPERTY(QWindow *panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(QSizeF previewSize READ previewSize NOTIFY pathChanged)
    Q_PROPERTY(bool hasClosed READ hasClosed NOTIFY closed)
    Q_PROPERTY(bool isShown READ isShown NOTIFY shownChanged)

public:
    explicit ImagePreviewPanelViewModel(QObject *parent = nullptr);
    ~ImagePreviewPanelViewModel() override;

    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    // The decoded image's size, used when the file's header gives none.
    QSizeF imagePixelSize() const { return m_imagePixelSize; }
    void setImagePixelSize(QSizeF size);
    QWindow *panel() const { return m_panel; }
    void setPanel(QWindow *panel);
    QSizeF previewSize() const { return m_previewSize; }
    bool hasClosed() const { return m_hasClosed; }
    bool isShown() const { return m_isShown; }

    // Brings the panel up, centred on the screen of `nearWindow` (else the one under the pointer,
    // else the primary screen), and makes it active.
    Q_INVOKABLE void show(QWindow *nearWindow = nullptr);
    // Closes once; a second call does nothing.
    Q_INVOKABLE void close();

    // The panel's frame, centred on a screen's geometry.
    static QRectF centredFrame(QSizeF size, const QRectF &screenGeometry);

Q_SIGNALS:
    void pathChanged();
    void panelChanged();
    void shownChanged();
    // Once, when the panel closes.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSize(const QScreen *screen);
    QScreen *targetScreen(QWindow *nearWindow) const;

    QString m_path;
    QSizeF m_imagePixelSize;
    QSizeF m_previewSize{ 1, 1 };
    QPointer<QWindow> m_panel;
    bool m_hasClosed = false;
    bool m_isShown = false;
    bool m_watching = false;
};
