#include "model/model_names.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NameCase {
    const char *id; // nullptr: no id
    const char *name; // nullptr: none
};

std::optional<QString> text(const char *utf8)
{
    return utf8 ? std::optional(QString::fromUtf8(utf8)) : std::nullopt;
}

} // namespace

// The run and subagent views, the transcript page and the composer's cards each named models with a
// rule of their own; the cases where they disagreed are marked.
TEST(ModelNames, DisplayName)
{
    const NameCase cases[] = {
        { "claude-opus-4-5-20251101", "Opus 4.5" },
        { "claude-haiku-4-5-20251001", "Haiku 4.5" },
        { "claude_opus_4_5", "Opus 4.5" },
        { "CLAUDE_OPUS_4_5", "Opus 4.5" },
        { "Claude-Fable-5.2", "Fable 5.2" },
        { "claude-fable-5", "Fable 5" },
        { "claude-opus-4.1-preview", "Opus 4.1" },
        { "claude-opus-4-6[1m]", "Opus 4.6" },
        { "us.anthropic.claude-sonnet-4-5-20250929-v1:0", "Sonnet 4.5" },
        // A date after the major version is no minor one (the page read "Sonnet 4.20250514").
        { "claude-sonnet-4-20250514", "Sonnet 4" },
        { "claude-opus-4-20250514", "Opus 4" },
        // The tables of listed versions named Sonnet 5.5 "Sonnet 5" and an unlisted minor by its family.
        { "claude-sonnet-5-5", "Sonnet 5.5" },
        { "claude-opus-4-3", "Opus 4.3" },
        // A contained pattern "opus-4-1" made this "Opus 4.1".
        { "opus-4-10", "Opus 4.10" },
        // The version before the family, as older ids have it (the tables showed the id).
        { "claude-3-7-sonnet-20250219", "Sonnet 3.7" },
        { "claude-3-5-haiku", "Haiku 3.5" },
        { "claude-3-haiku-20240307", "Haiku 3" },
        { "claude-sonnet-opus-5", "Sonnet" }, // the first family word names it
        { "claude-haiku-100-1", "Haiku" }, // no version above 99
        { "sonnet", "Sonnet" },
        { "gpt-5.1-codex-mini", "GPT-5.1-Codex-Mini" },
        { "GPT-5-Codex", "GPT-5-Codex" },
        { "gpt-4.1-mini", "GPT-4.1-Mini" },
        { "gpt-5.1-codex-max", "GPT-5.1-Codex-max" },
        { "gpt--5", "GPT-5" },
        // The run view showed "gpt-5" as recorded.
        { "gpt-5", "GPT-5" },
        { "My_Model", "My_Model" },
        { "  Kimi-K2 \n", "Kimi-K2" },
        { "   ", nullptr },
        { nullptr, nullptr },
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(ModelNames::displayName(text(c.id)), text(c.name)) << (c.id ? c.id : "(none)");
}

TEST(ModelNames, ClaudeFamilyNameIsAbsentWithoutAFamily)
{
    EXPECT_EQ(ModelNames::claudeFamilyName(u"my-fable"), u"Fable"_s);
    EXPECT_FALSE(ModelNames::claudeFamilyName(u"gpt-5"));
    EXPECT_FALSE(ModelNames::claudeFamilyName(u"fabled-5"));
    EXPECT_FALSE(ModelNames::claudeFamilyName(u""));
}

TEST(ModelNames, ProviderOfLabel)
{
    const struct {
        QString label;
        std::optional<AIProvider> provider;
    } cases[] = {
        { u"ChatGPT 5.5"_s, AIProvider::Codex },
        { u"O3 Pro"_s, AIProvider::Codex },
        { u"Turbo O3"_s, std::nullopt },
        { u"Claude OPUS"_s, AIProvider::Claude },
        { u"Haiku 4.5"_s, AIProvider::Claude },
        { u"Kimi K3 Modal"_s, AIProvider::Kimi },
        { u"kimi via claude"_s, AIProvider::Kimi },
        { u"Mystery 2"_s, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModelNames::providerOfLabel(c.label), c.provider) << c.label.toStdString();
}
