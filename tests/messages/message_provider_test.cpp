#include "messages/chat_preview_images.h"
#include "model/agent_run_record.h"
#include "model/chat_message.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

struct ProviderGuessCase {
    const char *name;
    std::optional<QString> modelLabel;
    std::optional<AIProvider> runProvider;
    std::optional<AIProvider> guessed;
};

class MessageProviderGuess : public testing::TestWithParam<ProviderGuessCase>
{
};

TEST_P(MessageProviderGuess, Guess)
{
    const ProviderGuessCase &param = GetParam();
    ChatMessage message;
    message.modelLabel = param.modelLabel;
    if (param.runProvider) {
        AgentRunRecord record;
        record.modelProvider = param.runProvider;
        message.displayKind = ChatMessage::AgentRun{ record };
    }
    EXPECT_EQ(providerForMessage(message), param.guessed);
}

INSTANTIATE_TEST_SUITE_P(ThreadModelSettings, MessageProviderGuess,
    testing::Values(
        ProviderGuessCase{ "RunRecordDecides", u"Opus 4.8"_s, AIProvider::KimiModal, AIProvider::KimiModal },
        ProviderGuessCase{ "NoLabel", std::nullopt, std::nullopt, std::nullopt },
        ProviderGuessCase{ "Gpt", u"ChatGPT 5.5"_s, std::nullopt, AIProvider::Codex },
        ProviderGuessCase{ "BeginsWithO3", u"O3 Pro"_s, std::nullopt, AIProvider::Codex },
        ProviderGuessCase{ "O3Elsewhere", u"Turbo O3"_s, std::nullopt, std::nullopt },
        ProviderGuessCase{ "Opus", u"Claude OPUS"_s, std::nullopt, AIProvider::Claude },
        ProviderGuessCase{ "KimiModalLabel", u"Kimi K3 Modal"_s, std::nullopt, AIProvider::Kimi },
        ProviderGuessCase{ "KimiBeforeClaude", u"kimi via claude"_s, std::nullopt, AIProvider::Kimi },
        ProviderGuessCase{ "Unknown", u"Mystery 2"_s, std::nullopt, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });
