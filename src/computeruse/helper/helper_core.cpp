#include "computeruse/helper/helper_core.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ComputerUseHelper {

Options parseOptions(const QStringList &tokens)
{
    Options options;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString &token = tokens.at(i);
        if (!token.startsWith("--"_L1))
            continue;
        const QString name = token.mid(2);
        if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
            options.insert(name.left(equals), name.mid(equals + 1));
        } else if (i + 1 < tokens.size() && !tokens.at(i + 1).startsWith("--"_L1)) {
            options.insert(name, tokens.at(i + 1));
            ++i;
        } else {
            options.insert(name, u"1"_s);
        }
    }
    return options;
}

QString normalize(const QString &text)
{
    return text.trimmed().toLower();
}

ExecArgv::ExecArgv(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        m_encoded.append(argument.toLocal8Bit());
    for (QByteArray &argument : m_encoded)
        m_pointers.push_back(argument.data());
    m_pointers.push_back(nullptr);
}

QByteArray jsonLine(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted, nested objects too.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray errorLine(const QString &message)
{
    return jsonLine({ { u"error"_s, message }, { u"ok"_s, false } });
}

namespace {

bool isSignedDecimal(const QString &text)
{
    const qsizetype start = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (text.size() <= start)
        return false;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    return true;
}

} // namespace

std::optional<qint32> parseInt32(const QString &text)
{
    if (!isSignedDecimal(text))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(qint32(value)) : std::nullopt;
}

std::optional<qint64> parseInt64(const QString &text)
{
    if (!isSignedDecimal(text))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional(qint64(value)) : std::nullopt;
}

std::optional<double> parseCoordinate(const QString &text)
{
    if (text.isEmpty() || text.trimmed() != text)
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble reads the C locale
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

QString listSegment(const QString &heading, const QStringList &names)
{
    constexpr int shown = 6;
    QStringList pretty;
    for (qsizetype i = 0; i < names.size() && i < shown; ++i)
        pretty.append(prettyAXName(names.at(i)));
    QString segment = heading + oneLine(pretty.join(", "_L1));
    if (names.size() > shown)
        segment += u" (+"_s + QString::number(names.size() - shown) + u')';
    return segment;
}

QString withoutAXPrefix(const QString &name)
{
    return name.startsWith("AX"_L1) ? name.mid(2) : name;
}

} // namespace

QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\n')
            line += "\\n"_L1;
        else if (code == u'\r')
            line += "\\r"_L1;
        else if (code == u'\t')
            line += "\\t"_L1;
        else if (code < 0x20 || (code >= 0x7f && code < 0xa0) || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            line += u"\\u"_s + QString::number(code, 16).rightJustified(4, u'0');
        else
            line += c;
    }
    return line;
}

QString treeText(const TreeHeader &header, const QList<TreeNode> &nodes, bool timedOut)
{
    QStringList lines;
    lines.append(u"App="_s + oneLine(header.appId) + u" (pid "_s + QString::number(header.pid) + u')');
    lines.append(u"Window: \""_s + oneLine(header.windowTitle) + u"\", App: "_s + oneLine(header.appLabel) + u'.');
    for (const TreeNode &node : nodes) {
        QString line(node.depth, u'\t');
        line += QString::number(node.index) + u' ' + oneLine(node.roleDescription);
        if (const std::optional<QString> &label = node.title ? node.title : node.value ? node.value : node.details)
            line += u' ' + oneLine(*label);
        if (!node.settableAttributes.isEmpty())
            line += listSegment(u", Settable: "_s, node.settableAttributes);
        if (!node.parameterizedAttributes.isEmpty())
            line += listSegment(u", Parameterized: "_s, node.parameterizedAttributes);
        QStringList secondary;
        for (const QString &action : node.actions)
            if (action != "AXPress"_L1)
                secondary.append(withoutAXPrefix(action));
        if (!secondary.isEmpty())
            line += u", Secondary Actions: "_s + oneLine(secondary.join(", "_L1));
        lines.append(line);
    }
    if (nodes.size() >= maxCollectedNodes)
        lines.append(u"Tree truncated at "_s + QString::number(maxCollectedNodes) + u" nodes."_s);
    if (timedOut)
        lines.append(u"Tree collection stopped after "_s + QString::asprintf("%.1f", collectionTimeBudgetSeconds)
            + u"s time budget."_s);
    return lines.join(u'\n');
}

QString prettyAXName(const QString &name)
{
    QString pretty = withoutAXPrefix(name);
    for (const QLatin1StringView suffix : { "ParameterizedAttribute"_L1, "Attribute"_L1, "Action"_L1 }) {
        if (pretty.endsWith(suffix)) {
            pretty.chop(suffix.size());
            break;
        }
    }
    return pretty.isEmpty() ? name : pretty;
}

QString axStyleActionName(const QString &atspiName)
{
    QString key = atspiName.trimmed().toLower();
    key.remove(u' ').remove(u'_').remove(u'-');
    if (key == "click"_L1 || key == "press"_L1)
        return u"AXPress"_s;
    if (key == "activate"_L1)
        return u"AXConfirm"_s;
    if (key == "showmenu"_L1 || key == "popup"_L1)
        return u"AXShowMenu"_s;
    if (key == "open"_L1)
        return u"AXOpen"_s;
    if (key == "toggle"_L1)
        return u"AXToggle"_s;
    QString camel;
    for (const QString &word : atspiName.split(QRegularExpression(u"[\\s_-]+"_s), Qt::SkipEmptyParts))
        camel += word.at(0).toUpper() + word.mid(1);
    return u"AX"_s + camel;
}

std::optional<QString> axActionName(const QString &requested, const QStringList &available)
{
    const QString trimmed = requested.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (available.contains(trimmed))
        return trimmed;
    const auto matchingBareName = [&](const QString &bare) -> std::optional<QString> {
        for (const QString &name : available)
            if (withoutAXPrefix(name).compare(bare, Qt::CaseInsensitive) == 0)
                return name;
        return std::nullopt;
    };
    if (trimmed.startsWith("AX"_L1))
        return matchingBareName(trimmed.mid(2));
    const QString prefixed = u"AX"_s + trimmed.at(0).toUpper() + trimmed.mid(1);
    if (available.contains(prefixed))
        return prefixed;
    return matchingBareName(trimmed);
}

std::optional<unsigned long> keySymbol(const QString &normalizedKey)
{
    // X keysym values (X11/keysymdef.h).
    static const QHash<QString, unsigned long> symbols{ { u"return"_s, 0xff0d }, { u"enter"_s, 0xff0d },
        { u"tab"_s, 0xff09 }, { u"space"_s, 0x0020 }, { u"escape"_s, 0xff1b }, { u"esc"_s, 0xff1b },
        { u"left"_s, 0xff51 }, { u"up"_s, 0xff52 }, { u"right"_s, 0xff53 }, { u"down"_s, 0xff54 } };
    const auto found = symbols.constFind(normalizedKey);
    return found == symbols.cend() ? std::nullopt : std::optional(*found);
}

std::optional<QRectF> screenFrame(qint64 x, qint64 y, qint64 width, qint64 height)
{
    constexpr qint64 lowest = -32768;
    constexpr qint64 highest = 32767;
    if (width < 0 || height < 0 || x < lowest || x > highest || y < lowest || y > highest)
        return std::nullopt;
    return QRectF(double(x), double(y), double(width), double(height));
}

double windowCaptureScore(double width, double height, const QString &title, const QString &wantedNormalized)
{
    double score = std::max(width, 0.0) * std::max(height, 0.0);
    if (wantedNormalized.isEmpty())
        return score;
    const QString own = normalize(title);
    if (own == wantedNormalized)
        score += 10'000'000;
    else if (!own.isEmpty() && (own.contains(wantedNormalized) || wantedNormalized.contains(own)))
        score += 5'000'000;
    else if (own.isEmpty())
        score += 100'000;
    return score;
}

Result<QStringList> execArguments(const QString &exec)
{
    QStringList arguments;
    QString current;
    bool inToken = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec.at(i + 1)))
                current += exec.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u' ' || c == u'\t') {
            if (inToken)
                arguments.append(current);
            current.clear();
            inToken = false;
        } else if (c == u'"') {
            quoted = true;
            inToken = true;
        } else if (c == u'%') {
            if (i + 1 >= exec.size())
                return fail(u"Malformed Exec line: "_s + exec);
            const QChar code = exec.at(++i);
            if (code == u'%') {
                current += u'%';
                inToken = true;
            } else if (!QStringView(u"fFuUickdDnNvm").contains(code)) {
                return fail(u"Malformed Exec line: "_s + exec);
            }
        } else {
            current += c;
            inToken = true;
        }
    }
    if (quoted)
        return fail(u"Malformed Exec line: "_s + exec);
    if (inToken)
        arguments.append(current);
    if (arguments.isEmpty())
        return fail(u"Malformed Exec line: "_s + exec);
    return arguments;
}

QStringList applicationFolders()
{
    QStringList roots;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    roots.append(dataHome.isEmpty() ? QDir::homePath() + u"/.local/share"_s : dataHome);
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    roots.append(dataDirs.isEmpty() ? QStringList{ u"/usr/local/share"_s, u"/usr/share"_s }
                                    : dataDirs.split(u':', Qt::SkipEmptyParts));
    QStringList folders;
    for (const QString &root : roots)
        folders.append(root + u"/applications"_s);
    return folders;
}

namespace {

// The general string escapes of a desktop entry value: \s \n \t \r \\.
QString unescapeValue(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != u'\\' || i + 1 >= value.size()) {
            text += value.at(i);
            continue;
        }
        const QChar next = value.at(++i);
        text += next == u's' ? u' ' : next == u'n' ? u'\n' : next == u't' ? u'\t' : next == u'r' ? u'\r' : next;
    }
    return text;
}

// The keys of the [Desktop Entry] group, without localised variants.
QHash<QString, QString> desktopEntryKeys(const QString &file)
{
    QHash<QString, QString> keys;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return keys;
    bool inGroup = false;
    while (!input.atEnd()) {
        const QString line = QString::fromUtf8(input.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == "[Desktop Entry]"_L1;
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, unescapeValue(line.mid(equals + 1).trimmed()));
    }
    return keys;
}

bool tryExecFound(const QString &tryExec)
{
    if (tryExec.isEmpty())
        return true;
    if (tryExec.contains(u'/'))
        return QFileInfo(tryExec).isExecutable();
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

} // namespace

Result<DesktopEntry> findDesktopEntry(const QString &query, const QStringList &folders)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return fail(u"Missing app"_s);
    if (trimmed.contains(u'/'))
        return fail(u"launch-app starts installed applications by name or id, not a path: "_s + trimmed);
    QString needle = normalize(trimmed);
    if (needle.endsWith(".desktop"_L1))
        needle.chop(8);

    // Every id once, from the first folder that has it (a Hidden entry hides the id too).
    QList<DesktopEntry> entries;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        const QString root = QDir(folder).absolutePath();
        QDirIterator files(root, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (files.hasNext())
            paths.append(files.next());
        paths.sort();
        for (const QString &path : paths) {
            QString id = path.mid(root.size() + 1);
            id.chop(8);
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const QHash<QString, QString> keys = desktopEntryKeys(path);
            if (keys.value(u"Type"_s) != "Application"_L1 || keys.value(u"Hidden"_s) == "true"_L1
                || !tryExecFound(keys.value(u"TryExec"_s)))
                continue;
            const QString exec = keys.value(u"Exec"_s);
            if (exec.isEmpty())
                continue;
            entries.append({ id, keys.value(u"Name"_s), { exec }, path, keys.value(u"Terminal"_s) == "true"_L1 });
        }
    }
    const auto launchable = [](DesktopEntry entry) -> Result<DesktopEntry> {
        if (entry.terminal)
            return fail(entry.id
                + u" runs in a terminal (Terminal=true): launch-app starts only applications "
                  "with windows of their own"_s);
        Result<QStringList> arguments = execArguments(entry.arguments.constFirst());
        if (!arguments)
            return std::unexpected(arguments.error());
        entry.arguments = *arguments;
        return entry;
    };
    for (const DesktopEntry &entry : entries)
        if (normalize(entry.id) == needle)
            return launchable(entry);
    for (const DesktopEntry &entry : entries)
        if (!entry.name.isEmpty() && normalize(entry.name) == normalize(trimmed))
            return launchable(entry);
    return fail(u"No installed application matches: "_s + trimmed);
}

} // namespace ComputerUseHelper
