#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>

// Loads one thumbnail of a card's image peek through the process's preview cache (the decode the
// thumbnail's Image shares) and works out the picture's tint off the GUI thread. Reports each load's
// outcome once: loaded with its tint ([red, green, blue], or null for none), or not loaded. A new
// path starts a new load; a load overtaken by another, or by the loader's end, reports nothing. The
// notch's image peek makes one for each picture's place (NotchPeekSlotItem in ui/notch), which
// starts it as a component completes.
class ChatThumbnailLoader : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(double pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(bool didFinishLoading READ didFinishLoading NOTIFY outcomeChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY outcomeChanged)

public:
    explicit ChatThumbnailLoader(QObject *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    double pixelSize() const { return m_pixelSize; }
    void setPixelSize(double pixelSize);
    bool didFinishLoading() const { return m_didFinishLoading; }
    bool isLoaded() const { return m_isLoaded; }

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void pathChanged();
    void pixelSizeChanged();
    void outcomeChanged();
    void loadFinished(bool loaded, const QVariant &tint);

private:
    void load();

    QString m_path;
    double m_pixelSize = 0;
    bool m_isComplete = false;
    bool m_didFinishLoading = false;
    bool m_isLoaded = false;
    int m_generation = 0;
};
