#pragma once

#include "test_environment.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

// The temporary folder (TMPDIR) inside the test's scratch home while it lives, so that the drops
// folder is the test's own.
class ScratchTemporaryFolder
{
public:
    ScratchTemporaryFolder()
        : m_previous(qgetenv("TMPDIR"))
        , m_path(TestEnvironment::scratchHome() + QStringLiteral("/tmp"))
    {
        QDir().mkpath(m_path);
        qputenv("TMPDIR", QFile::encodeName(m_path));
    }
    ~ScratchTemporaryFolder() { qputenv("TMPDIR", m_previous); }
    const QString &path() const { return m_path; }

private:
    QByteArray m_previous;
    QString m_path;
};

// A small red image in the given format ("PNG", "JPEG", "TIFF").
inline QByteArray imageBytes(const char *format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What a browser puts beside a dragged image: its URL and the page's title for it, in UTF-16.
inline QByteArray mozURL(const QString &url, const QString &title)
{
    const QString text = url + u'\n' + title;
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}
