#pragma once

#include "model/raw_enum.h"

#include <QHashFunctions>
#include <QString>

// Which agent route runs a chat. Stored as its raw string.
enum class AIProvider {
    Claude, // the Claude Code CLI
    Kimi, // Kimi models through the Claude Code CLI against an Anthropic-compatible base address
    KimiModal, // the hosted Kimi model through the Codex CLI and the loopback responses bridge
    Codex, // the Codex CLI
};

template <> struct RawEnumTraits<AIProvider> {
    static constexpr std::array<std::pair<AIProvider, QStringView>, 4> values{ {
        { AIProvider::Claude, u"claude" },
        { AIProvider::Kimi, u"kimi" },
        { AIProvider::KimiModal, u"kimi-modal" },
        { AIProvider::Codex, u"codex" },
    } };
};

inline bool isKimi(AIProvider provider)
{
    return provider == AIProvider::Kimi || provider == AIProvider::KimiModal;
}

// The routes driven through the Codex CLI (their transcripts are Codex rollout files).
inline bool usesCodexCLI(AIProvider provider)
{
    return provider == AIProvider::KimiModal || provider == AIProvider::Codex;
}

// The provider a model id belongs to, by its prefix (case-sensitive, untrimmed); Claude when no
// prefix matches.
AIProvider providerForModelID(const QString &modelID);

// The name the user reads: "Claude", "Kimi", "Kimi K3 Modal", "Codex".
QString providerDisplayName(AIProvider provider);

inline size_t qHash(AIProvider provider, size_t seed = 0)
{
    return qHash(static_cast<int>(provider), seed);
}
