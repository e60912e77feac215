#include "model/context_key.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ContextKey, KeysAndWhatTheyName)
{
    const QUuid context = QUuid::fromString(u"1b4e28ba-2fa1-11d2-883f-0016d3cca427"_s);
    EXPECT_EQ(ContextKey::ofThread(u"T-1"_s), u"thread:T-1"_s);
    EXPECT_EQ(ContextKey::ofDraft(context), u"draft:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"_s);
    EXPECT_EQ(ContextKey::ofDraft(u"C1"), u"draft:C1"_s);

    const struct {
        QString key;
        std::optional<QString> thread;
        std::optional<QUuid> context;
    } cases[] = {
        { u"thread:T-1"_s, u"T-1"_s, std::nullopt },
        { u"thread:"_s, std::nullopt, std::nullopt },
        { u"draft:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"_s, std::nullopt, context },
        { u"draft:1b4e28ba-2fa1-11d2-883f-0016d3cca427"_s, std::nullopt, context },
        { u"draft:C1"_s, std::nullopt, std::nullopt },
        { u"T-1"_s, std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ContextKey::threadID(c.key), c.thread) << c.key.toStdString();
        EXPECT_EQ(ContextKey::composingContextID(c.key), c.context) << c.key.toStdString();
    }
}
