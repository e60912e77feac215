#include "page_window_probe.h"

#include "startup_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace PageWindowProbe {

qint64 statusKilobytes(const QString &pid, QByteArrayView field)
{
    QFile status(u"/proc/"_s + pid + u"/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':')
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QStringList engineProcesses()
{
    QHash<QString, QString> parents;
    QStringList engine;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.front().isDigit())
            continue;
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(entry, QString::fromLatin1(fields[1]));
        if (QFileInfo(u"/proc/"_s + entry + u"/exe"_s).symLinkTarget().endsWith(u"/QtWebEngineProcess"_s))
            engine.append(entry);
    }
    const QString self = QString::number(getpid());
    QStringList below;
    for (const QString &pid : std::as_const(engine)) {
        QString up = parents.value(pid);
        for (int depth = 0; depth < 8 && !up.isEmpty() && up != self; ++depth)
            up = parents.value(up);
        if (up == self)
            below.append(pid);
    }
    return below;
}

qint64 engineResidentKilobytes()
{
    qint64 total = 0;
    for (const QString &pid : engineProcesses())
        total += statusKilobytes(pid, "VmRSS");
    return total;
}

qint64 proportionalKilobytes(const QString &pid)
{
    QFile rollup(u"/proc/"_s + pid + u"/smaps_rollup"_s);
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

qint64 engineProportionalKilobytes()
{
    qint64 total = 0;
    for (const QString &pid : engineProcesses())
        total += proportionalKilobytes(pid);
    return total;
}

QQuickItem *transcriptPage(QQuickWindow &window)
{
    auto *view = window.findChild<QObject *>(u"webTranscriptView"_s);
    return view ? qvariant_cast<QQuickItem *>(view->property("webView")) : nullptr;
}

QVariant evaluate(QQuickItem *webView, const QString &script)
{
    QQmlEngine *engine = qmlEngine(webView);
    if (!engine)
        return {};
    QJSValue holder = engine->newObject();
    const QJSValue callback
        = engine
              ->evaluate(
                  u"(function (holder) { return function (result) { holder.done = true; holder.result = result; }; })"_s)
              .call({ holder });
    QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    StartupProcess::runEventsUntil([&] { return holder.property(u"done"_s).toBool(); }, 10000);
    return holder.property(u"result"_s).toVariant();
}

QString scriptString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{ text }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace PageWindowProbe
