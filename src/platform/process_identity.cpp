#include "platform/process_identity.h"

#include <QFile>
#include <QStringList>

#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString bootID()
{
    static const QString boot = [] {
        QFile file(u"/proc/sys/kernel/random/boot_id"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
    }();
    return boot;
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since the boot.
std::optional<QByteArray> startTicks(qint64 pid)
{
    QFile file(u"/proc/%1/stat"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    // The command name may hold blanks and parentheses: the fields start after its last ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // fields[0] is field 3 (the state); a zombie has ended.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    return fields[19];
}

} // namespace

namespace ProcessIdentity {

QString current()
{
    static const QString identity = of(::getpid()).value_or(QString());
    return identity;
}

std::optional<QString> of(qint64 pid)
{
    const auto ticks = startTicks(pid);
    if (!ticks)
        return std::nullopt;
    return u"%1/%2/%3"_s.arg(bootID(), QString::number(pid), QString::fromLatin1(*ticks));
}

bool isRunning(const QString &identity)
{
    const QStringList parts = identity.split(u'/');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[0] != bootID())
        return false;
    bool numeric = false;
    const qint64 pid = parts[1].toLongLong(&numeric);
    if (!numeric || pid <= 0)
        return false;
    const auto ticks = startTicks(pid);
    return ticks && QString::fromLatin1(*ticks) == parts[2];
}

} // namespace ProcessIdentity
