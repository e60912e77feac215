#include "model/uuid_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UuidText, UpperCaseWithoutBraces)
{
    const QUuid id = QUuid::fromString(u"{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"_s);
    EXPECT_EQ(UuidText::text(id), u"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"_s);
    EXPECT_EQ(UuidText::text(QUuid()), u"00000000-0000-0000-0000-000000000000"_s);
}

TEST(UuidText, RandomTextsReadBackAndDiffer)
{
    const QString first = UuidText::random();
    EXPECT_EQ(first, first.toUpper());
    EXPECT_EQ(UuidText::text(QUuid::fromString(first)), first);
    EXPECT_NE(UuidText::random(), first);
}
