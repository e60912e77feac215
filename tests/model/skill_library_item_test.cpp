#include "model/skill_library_item.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

SkillLibraryItem item(const QString &name, SkillSource source = SkillSource::Personal)
{
    SkillLibraryItem made;
    made.id = u"installed:/skills/"_s + name;
    made.slug = name.toLower();
    made.displayName = name;
    made.summary = u"Does "_s + name;
    made.source = source;
    return made;
}

} // namespace

TEST(SkillLibraryItem, EqualityAndHash_CoverEveryField)
{
    const SkillLibraryItem base = item(u"Review"_s);
    EXPECT_EQ(base, item(u"Review"_s));
    EXPECT_EQ(qHash(base, 7), qHash(item(u"Review"_s), 7));

    SkillLibraryItem otherSummary = base;
    otherSummary.summary = u"Something else"_s;
    SkillLibraryItem withIcon = base;
    withIcon.iconURL = QUrl(u"https://example.invalid/icon.png"_s);
    SkillLibraryItem withRef = base;
    withRef.remoteRef = u"main"_s;
    SkillLibraryItem otherSource = base;
    otherSource.source = SkillSource::System;
    for (const SkillLibraryItem &changed : { otherSummary, withIcon, withRef, otherSource }) {
        EXPECT_NE(changed, base);
        EXPECT_NE(qHash(changed, 7), qHash(base, 7));
    }
    // Usable as a set member.
    EXPECT_EQ((QSet<SkillLibraryItem>{ base, item(u"Review"_s), withIcon }).size(), 2);
}

TEST(SkillSource, RawValues_MatchExactly)
{
    EXPECT_EQ(fromRawValue<SkillSource>(u"localBridge"), SkillSource::LocalBridge);
    EXPECT_EQ(fromRawValue<SkillSource>(u"curated"), SkillSource::Curated);
    EXPECT_EQ(fromRawValue<SkillSource>(u"Personal"), std::nullopt);
    EXPECT_EQ(fromRawValue<SkillSource>(u"local-bridge"), std::nullopt);
    EXPECT_EQ(rawValue(SkillSource::LocalBridge), u"localBridge"_s);
    EXPECT_EQ(displayLabel(SkillSource::Curated), u"OpenAI Curated"_s);
}

TEST(SkillLibraryItem, CatalogOrder_NameThenSourceLabel)
{
    // Equal names ignoring case: the source label decides, "Anthropic" before "OpenAI Curated".
    const SkillLibraryItem curated = item(u"PDF"_s, SkillSource::Curated);
    const SkillLibraryItem anthropic = item(u"pdf"_s, SkillSource::Anthropic);
    EXPECT_TRUE(SkillLibraryItem::catalogOrder(anthropic, curated));
    EXPECT_FALSE(SkillLibraryItem::catalogOrder(curated, anthropic));

    // Names first, ignoring case.
    EXPECT_TRUE(SkillLibraryItem::catalogOrder(item(u"Alpha"_s, SkillSource::System), item(u"beta"_s)));
    EXPECT_FALSE(SkillLibraryItem::catalogOrder(item(u"beta"_s), item(u"Alpha"_s, SkillSource::System)));

    // Equal in both: no order either way.
    EXPECT_FALSE(SkillLibraryItem::catalogOrder(item(u"Same"_s), item(u"same"_s)));
    EXPECT_FALSE(SkillLibraryItem::catalogOrder(item(u"same"_s), item(u"Same"_s)));
}

TEST(SkillLibraryItem, ComputerUseSlug_AcceptsOnlyTheTwoForms)
{
    for (const QString &slug : { u"computer-use"_s, u"  Computer_Use \n"_s, u"COMPUTERUSE"_s })
        EXPECT_TRUE(isComputerUseSlug(slug)) << slug.toStdString();
    for (const QString &slug : { u"computer use"_s, u"computer--use"_s, u"computer-use-2"_s, u"computer"_s })
        EXPECT_FALSE(isComputerUseSlug(slug)) << slug.toStdString();
}
