#include "model/utf8_text.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Utf8Text, HoldsTheTextAsUtf8AndGivesItBack)
{
    const QString texts[] = { QString(), u"plain"_s, u"caf\u00e9 e\u0301 \u65E5\u672C \U0001F600"_s };
    for (const QString &text : texts) {
        const Utf8Text held(text);
        EXPECT_EQ(held.utf8(), text.toUtf8());
        EXPECT_EQ(held.toString(), text);
        EXPECT_EQ(QString(held), text);
        EXPECT_TRUE(held == text);
        EXPECT_EQ(held.isEmpty(), text.isEmpty());
        EXPECT_EQ(Utf8Text::fromUtf8(text.toUtf8()), held);
        EXPECT_EQ(qHash(Utf8Text::fromUtf8(text.toUtf8())), qHash(held));
    }
    EXPECT_FALSE(Utf8Text(u"caf\u00e9"_s) == u"cafe"_s);
    EXPECT_FALSE(Utf8Text(u"a"_s) == Utf8Text(u"b"_s));

    // Half a character is what UTF-8 writes for it, replaced: the text is then valid, and equal to
    // what a file of it gives back.
    const Utf8Text lone(u"a"_s + QChar(0xd800) + u"b"_s);
    EXPECT_TRUE(lone.utf8().isValidUtf8());
    EXPECT_EQ(Utf8Text::fromUtf8(lone.utf8()), lone);
    EXPECT_EQ(lone.toString().size(), 3);
}
