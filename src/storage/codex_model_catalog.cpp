#include "storage/codex_model_catalog.h"

using namespace Qt::StringLiterals;

namespace {

ClaudeModelOption codexEntry(QStringView id, QStringView label, QStringView detail, bool recommended,
    QList<ClaudeEffort> efforts, qint64 contextLimitTokens)
{
    ClaudeModelOption option;
    option.id = id.toString();
    option.label = label.toString();
    option.detail = detail.toString();
    option.cliArgument = option.id;
    option.isRecommended = recommended;
    option.supportedEfforts = std::move(efforts);
    option.resolvedModelID = option.id;
    option.contextLimitTokens = contextLimitTokens;
    return option;
}

} // namespace

const QList<ClaudeModelOption> &codexModelCatalog()
{
    using enum ClaudeEffort;
    static const QList<ClaudeModelOption> catalog{
        codexEntry(u"gpt-6-astra", u"GPT-6 Astra", u"Most capable model for complex reasoning and coding", false,
            { Low, Medium, High, Xhigh, Max, Ultra }, 272000),
        codexEntry(u"gpt-6.1-sol", u"GPT-6.1-Sol", u"Latest workhorse model for coding and everyday work", true,
            { Low, Medium, High, Xhigh, Max, Ultra }, 272000),
        codexEntry(u"gpt-6.1-terra", u"GPT-6.1-Terra", u"Balanced model for everyday coding", false,
            { Low, Medium, High, Xhigh, Max, Ultra }, 500000),
        codexEntry(u"gpt-6-luna", u"GPT-6-Luna", u"Fast and affordable model for easier tasks", false,
            { Low, Medium, High, Xhigh, Max }, 272000),
        codexEntry(u"gpt-6-sol", u"GPT-6-Sol", u"Previous-generation workhorse model", false,
            { Low, Medium, High, Xhigh, Max, Ultra }, 272000),
        codexEntry(u"gpt-5.6-sol", u"GPT-5.6-Sol", u"Previous-generation workhorse model", false,
            { Low, Medium, High, Xhigh, Max, Ultra }, 272000),
        codexEntry(u"gpt-5.6-terra", u"GPT-5.6-Terra", u"Previous-generation balanced model", false,
            { Low, Medium, High, Xhigh, Max, Ultra }, 272000),
        codexEntry(u"gpt-5.6-luna", u"GPT-5.6-Luna", u"Previous-generation fast model", false,
            { Low, Medium, High, Xhigh, Max }, 272000),
        codexEntry(u"gpt-5.5", u"GPT-5.5", u"Legacy coding model", false, { Low, Medium, High, Xhigh }, 272000),
    };
    return catalog;
}

QString codexModelLabel(const QString &modelID)
{
    for (const ClaudeModelOption &option : codexModelCatalog()) {
        if (option.id == modelID)
            return option.label;
    }
    return modelID;
}
