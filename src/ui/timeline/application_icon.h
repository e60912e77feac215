#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The icon of the application a timeline row names (ApplicationIcons), 16 points square with
// rounded corners of 4. The look-up runs on a worker thread; until it finds an icon `available` is
// false and the row draws its symbol or plain text instead.
class ApplicationIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString applicationName READ applicationName WRITE setApplicationName NOTIFY applicationNameChanged)
    Q_PROPERTY(bool available READ isAvailable NOTIFY availableChanged)

public:
    explicit ApplicationIcon(QQuickItem *parent = nullptr);

    QString applicationName() const { return m_name; }
    void setApplicationName(const QString &name);
    bool isAvailable() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void applicationNameChanged();
    void availableChanged();

private:
    void setImage(const QImage &image);

    QString m_name;
    QImage m_image;
    quint64 m_generation = 0;
};
