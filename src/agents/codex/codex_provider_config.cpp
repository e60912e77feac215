#include "agents/codex/codex_provider_config.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace CodexProviderConfig {

namespace {

// Key paths are joined with a character no key holds.
constexpr QChar separator{ 0x1F };

// The text up to a '#' that stands outside a string.
QString withoutComment(const QString &line)
{
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == u'\\' && quote == u'"')
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'#') {
            return line.left(i);
        }
    }
    return line;
}

// Reads a string that starts at `at` (its quote), moving `at` past its end; none when it is not
// closed on the line.
std::optional<QString> readString(const QString &text, qsizetype &at)
{
    const QChar quote = text[at];
    QString value;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quote == u'"' && c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[++i];
            value += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        } else if (c == quote) {
            at = i + 1;
            return value;
        } else {
            value += c;
        }
    }
    return std::nullopt;
}

// A dotted key ("a", "a.b", a."b c") up to `end` (the '=' or the header's ']'); none when malformed.
std::optional<QStringList> readKeyPath(const QString &text)
{
    QStringList parts;
    QString bare;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const std::optional<QString> quoted = readString(text, i);
            if (!quoted)
                return std::nullopt;
            bare += *quoted;
            continue;
        }
        if (c == u'.') {
            parts.append(bare.trimmed());
            bare.clear();
        } else {
            bare += c;
        }
        ++i;
    }
    parts.append(bare.trimmed());
    for (const QString &part : std::as_const(parts)) {
        if (part.isEmpty())
            return std::nullopt;
    }
    return parts;
}

// The position of the first `wanted` that stands outside a string and outside nested braces or
// brackets, from `from`; -1 when there is none.
qsizetype findOutside(const QString &text, QChar wanted, qsizetype from = 0)
{
    int depth = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            if (!readString(text, i))
                return -1;
            --i;
            continue;
        }
        if (depth == 0 && c == wanted)
            return i;
        if (c == u'{' || c == u'[')
            ++depth;
        else if (c == u'}' || c == u']')
            --depth;
    }
    return -1;
}

class Reader
{
public:
    QHash<QString, QString> values; // key path -> string or boolean value

    void read(const QString &text)
    {
        const QStringList lines = text.split(u'\n');
        QStringList table;
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QString line = withoutComment(lines[index]).trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith(u'[')) {
                // An array of tables says nothing of the provider: its keys go nowhere.
                const std::optional<QStringList> path
                    = line.startsWith("[["_L1) ? std::nullopt : readKeyPath(line.mid(1, line.lastIndexOf(u']') - 1));
                table = path ? *path : QStringList{ QString(separator) };
                continue;
            }
            const qsizetype equals = findOutside(line, u'=');
            if (equals <= 0)
                continue;
            const std::optional<QStringList> key = readKeyPath(line.left(equals));
            const QString value = line.mid(equals + 1).trimmed();
            if (!key)
                continue;
            // A value that goes on over the next lines (a multi-line string or array) is passed over
            // whole, so that nothing inside it reads as a key or a table.
            if (value.startsWith("\"\"\""_L1) || value.startsWith("'''"_L1)) {
                const QString close = value.left(3);
                if (value.size() < 6 || !value.mid(3).contains(close)) {
                    while (++index < lines.size() && !lines[index].contains(close)) { }
                }
                continue;
            }
            if (value.startsWith(u'[') && findOutside(value, u']', 1) < 0) {
                while (++index < lines.size() && !withoutComment(lines[index]).contains(u']')) { }
                continue;
            }
            store(table + *key, value);
        }
    }

private:
    void store(const QStringList &path, const QString &value)
    {
        if (value.startsWith(u'"') || value.startsWith(u'\'')) {
            qsizetype at = 0;
            if (const std::optional<QString> text = readString(value, at))
                values.insert(path.join(separator), *text);
            return;
        }
        if (value == "true"_L1 || value == "false"_L1) {
            values.insert(path.join(separator), value);
            return;
        }
        if (value.startsWith(u'{') && value.endsWith(u'}')) {
            const QString inner = value.mid(1, value.size() - 2);
            qsizetype from = 0;
            while (from < inner.size()) {
                qsizetype comma = findOutside(inner, u',', from);
                if (comma < 0)
                    comma = inner.size();
                const QString entry = inner.mid(from, comma - from);
                const qsizetype equals = findOutside(entry, u'=');
                if (equals > 0) {
                    if (const std::optional<QStringList> key = readKeyPath(entry.left(equals)))
                        store(path + *key, entry.mid(equals + 1).trimmed());
                }
                from = comma + 1;
            }
        }
    }
};

} // namespace

std::optional<ActiveProvider> activeProvider(const QString &configText)
{
    Reader reader;
    reader.read(configText);
    const QString id = reader.values.value(u"model_provider"_s).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    ActiveProvider provider;
    provider.id = id;
    const QString prefix = u"model_providers"_s + separator + id + separator;
    for (auto it = reader.values.cbegin(); it != reader.values.cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        provider.isDefined = true;
        const QString field = it.key().mid(prefix.size());
        if (field == "name"_L1)
            provider.name = it.value();
        else if (field == "env_key"_L1)
            provider.envKey = it.value().trimmed();
        else if (field == "requires_openai_auth"_L1)
            provider.requiresOpenAIAuth = it.value() == "true"_L1;
    }
    return provider;
}

bool runsWithoutLogin(const ActiveProvider &provider, const QProcessEnvironment &environment)
{
    if (provider.id == "openai"_L1 || provider.requiresOpenAIAuth)
        return false;
    if (!provider.isDefined)
        return provider.id == "oss"_L1 || provider.id == "ollama"_L1 || provider.id == "lmstudio"_L1;
    if (!provider.envKey || provider.envKey->isEmpty())
        return true;
    return !environment.value(*provider.envKey).trimmed().isEmpty();
}

QString connectionDescription(const ActiveProvider &provider)
{
    const QString name = provider.name.value_or(QString()).trimmed();
    return u"Connected with the "_s + (name.isEmpty() ? provider.id : name) + u" provider"_s;
}

} // namespace CodexProviderConfig
