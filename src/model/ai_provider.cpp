#include "model/ai_provider.h"

using namespace Qt::StringLiterals;

AIProvider providerForModelID(const QString &modelID)
{
    if (modelID.startsWith("kimi-modal-"_L1))
        return AIProvider::KimiModal;
    if (modelID.startsWith("kimi-"_L1))
        return AIProvider::Kimi;
    for (const auto prefix : { "gpt-"_L1, "codex-"_L1, "o1"_L1, "o3"_L1, "o4"_L1 }) {
        if (modelID.startsWith(prefix))
            return AIProvider::Codex;
    }
    return AIProvider::Claude;
}

QString providerDisplayName(AIProvider provider)
{
    switch (provider) {
    case AIProvider::Claude:
        return u"Claude"_s;
    case AIProvider::Kimi:
        return u"Kimi"_s;
    case AIProvider::KimiModal:
        return u"Kimi K3 Modal"_s;
    case AIProvider::Codex:
        return u"Codex"_s;
    }
    return u"Claude"_s;
}
