#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace FuzzSupport {

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir folder(QDir::tempPath() + u"/corvane-fuzz-XXXXXX"_s);
    return folder;
}

} // namespace

void prepareProcess()
{
    static const bool prepared = [] {
        const QByteArray home = QFile::encodeName(scratch().path() + u"/home"_s);
        QDir().mkpath(QString::fromLocal8Bit(home));
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_CACHE_HOME", home + "/.cache");
        qputenv("CLAUDE_CONFIG_DIR", home + "/.claude");
        qputenv("CODEX_HOME", home + "/.codex");
        qputenv("QT_LOGGING_RULES", "*=false");
        return true;
    }();
    Q_UNUSED(prepared);
}

QString scratchFolder()
{
    return scratch().path();
}

QString writeFreshFile(const QString &relativePath, const QByteArray &bytes)
{
    const QString folder = scratch().path() + u"/input"_s;
    QDir(folder).removeRecursively();
    const QString path = folder + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace FuzzSupport
