#include "storage/codex_model_cache.h"

#include "json/json_access.h"
#include "storage/codex_model_catalog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

constexpr QLatin1StringView astraModelID{ "gpt-6-astra" };

bool isObject(const QJsonValue &value)
{
    return value.isObject();
}

// A cached model during ordering: its dotted version and the lower-case family after it.
struct Parsed {
    ClaudeModelOption model;
    QList<qint64> version;
    QString family;
};

// Families in the order the picker shows them; any other family ranks after these.
int familyRank(const QString &family)
{
    static constexpr std::array ranked{ "astra"_L1, "sol"_L1, "terra"_L1, "luna"_L1 };
    const auto found = std::ranges::find(ranked, family);
    return int(found - ranked.begin());
}

std::optional<Parsed> parsed(const ClaudeModelOption &option)
{
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(uR"(gpt-(\d+(?:\.\d+)*)(?:-([a-z]+))?)"_s));
    const QRegularExpressionMatch match = shape.match(option.id);
    if (!match.hasMatch())
        return std::nullopt;
    Parsed result{ option, {}, match.captured(2) };
    for (const QStringView piece : match.capturedView(1).split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok);
        if (ok)
            result.version.append(number);
    }
    return result;
}

// The integer part of a numeric "priority"; a missing or unusable one sorts last.
qint64 priority(const QJsonObject &model)
{
    return JsonAccess::truncatedInteger(model.value("priority"_L1)).value_or(std::numeric_limits<qint64>::max());
}

QString trimmedText(const QJsonObject &model, QLatin1StringView key)
{
    return JsonAccess::trimmedString(model, key).value_or(QString());
}

} // namespace

bool isNewerVersion(const QList<qint64> &a, const QList<qint64> &b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return a[i] > b[i];
    }
    return a.size() > b.size();
}

QList<ClaudeEffort> supportedEfforts(const QJsonObject &model)
{
    const QJsonValue levels = model.value("supported_reasoning_levels"_L1);
    const QJsonArray items = levels.toArray();
    if (!levels.isArray() || !std::ranges::all_of(items, isObject))
        return {};
    QList<ClaudeEffort> efforts;
    for (const QJsonValue &item : items) {
        const std::optional<QString> name = JsonAccess::string(item.toObject(), "effort"_L1);
        if (const std::optional<ClaudeEffort> effort = name ? parseClaudeEffort(*name) : std::nullopt)
            efforts.append(*effort);
    }
    return efforts;
}

std::optional<ClaudeModelOption> modelOption(const QJsonObject &model)
{
    const QString slug = trimmedText(model, "slug"_L1);
    if (slug.isEmpty())
        return std::nullopt;
    ClaudeModelOption option;
    option.id = slug;
    option.cliArgument = slug;
    option.resolvedModelID = slug;
    const QString label = trimmedText(model, "display_name"_L1);
    option.label = label.isEmpty() ? slug : label;
    const QString detail = trimmedText(model, "description"_L1);
    option.detail = detail.isEmpty() ? u"Codex coding model"_s : detail;
    option.isRecommended = JsonAccess::truncatedInteger(model.value("priority"_L1)) == 1;
    option.supportedEfforts = supportedEfforts(model);
    const auto context
        = JsonAccess::truncatedInteger(model.value("context_window"_L1))
              .or_else([&] { return JsonAccess::truncatedInteger(model.value("max_context_window"_L1)); })
              .value_or(defaultCachedModelContextTokens);
    option.contextLimitTokens = std::max<qint64>(1, context);
    return option;
}

QList<ClaudeModelOption> arrangeModels(const QList<ClaudeModelOption> &options)
{
    QList<Parsed> versioned;
    QList<ClaudeModelOption> others;
    for (const ClaudeModelOption &option : options) {
        if (std::optional<Parsed> entry = parsed(option))
            versioned.append(std::move(*entry));
        else
            others.append(option);
    }
    std::optional<qint64> leadingMajor;
    for (const Parsed &entry : std::as_const(versioned)) {
        if (!entry.version.isEmpty())
            leadingMajor = std::max(leadingMajor.value_or(entry.version.first()), entry.version.first());
    }
    if (!leadingMajor)
        return options;

    // The newest model of each family within the leading major version; the first of equals stays.
    QList<Parsed> frontier;
    for (const Parsed &entry : std::as_const(versioned)) {
        if (entry.version.isEmpty() || entry.version.first() != *leadingMajor)
            continue;
        const auto same = std::ranges::find(frontier, entry.family, &Parsed::family);
        if (same == frontier.end())
            frontier.append(entry);
        else if (isNewerVersion(entry.version, same->version))
            *same = entry;
    }
    std::ranges::stable_sort(frontier, {}, [](const Parsed &entry) { return familyRank(entry.family); });

    QList<Parsed> rest;
    for (const Parsed &entry : std::as_const(versioned)) {
        if (std::ranges::none_of(frontier, [&](const Parsed &front) { return front.model.id == entry.model.id; }))
            rest.append(entry);
    }
    std::ranges::stable_sort(rest, [](const Parsed &a, const Parsed &b) {
        if (a.version != b.version)
            return isNewerVersion(a.version, b.version);
        return familyRank(a.family) < familyRank(b.family);
    });

    QList<ClaudeModelOption> arranged;
    arranged.reserve(options.size());
    for (const QList<Parsed> *group : { &frontier, &rest }) {
        for (const Parsed &entry : *group)
            arranged.append(entry.model);
    }
    arranged.append(others);
    return arranged;
}

QList<ClaudeModelOption> loadCachedModels(const QString &codexHomeDirectory)
{
    QFile file(QDir(codexHomeDirectory).filePath(u"models_cache.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return codexModelCatalog();
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue models = document.object().value("models"_L1);
    const QJsonArray entries = models.toArray();
    if (!models.isArray() || !std::ranges::all_of(entries, isObject))
        return codexModelCatalog();

    QList<QJsonObject> listed;
    bool mentionsAstra = false;
    for (const QJsonValue &entry : entries) {
        const QJsonObject model = entry.toObject();
        mentionsAstra = mentionsAstra || JsonAccess::hasString(model, "slug"_L1, astraModelID);
        if (JsonAccess::hasString(model, "visibility"_L1, "list"_L1))
            listed.append(model);
    }
    std::ranges::stable_sort(listed, {}, priority);

    QList<ClaudeModelOption> options;
    for (const QJsonObject &model : std::as_const(listed)) {
        if (std::optional<ClaudeModelOption> option = modelOption(model))
            options.append(std::move(*option));
    }
    if (options.isEmpty())
        return codexModelCatalog();
    if (!mentionsAstra) {
        const auto astra = std::ranges::find(codexModelCatalog(), astraModelID, &ClaudeModelOption::id);
        if (astra != codexModelCatalog().end())
            options.prepend(*astra);
    }
    return arrangeModels(options);
}

} // namespace CodexCLIService
