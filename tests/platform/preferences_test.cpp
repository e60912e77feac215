#include "platform/preferences.h"
#include "platform/user_defaults.h"

#include <QSettings>
#include <QSignalSpy>

#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NumberCase {
    const char *name;
    const NumberPreference *preference;
    std::optional<QVariant> stored;
    double expected;
};

class StoredNumbers : public testing::TestWithParam<NumberCase>
{
};

// The volume clamps into 0...1; the composer's height outside 80...420 reads as its default.
TEST_P(StoredNumbers, ReadWithinTheirRange)
{
    const NumberCase &c = GetParam();
    if (c.stored)
        UserDefaults::setValue(c.preference->key, *c.stored);
    EXPECT_DOUBLE_EQ(Preferences::instance().value(*c.preference), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Preferences, StoredNumbers,
    testing::Values(NumberCase{ "Absent", &Preferences::soundVolume, std::nullopt, 0.7 },
        NumberCase{ "NotANumber", &Preferences::soundVolume, QVariant(u"loud"_s), 0.7 },
        NumberCase{ "NotFinite", &Preferences::soundVolume, QVariant(u"nan"_s), 0.7 },
        NumberCase{ "Infinite", &Preferences::soundVolume, QVariant(u"inf"_s), 0.7 },
        NumberCase{ "AboveClamps", &Preferences::soundVolume, QVariant(2.5), 1.0 },
        NumberCase{ "BelowClamps", &Preferences::soundVolume, QVariant(-1), 0.0 },
        NumberCase{ "Inside", &Preferences::soundVolume, QVariant(u"0.25"_s), 0.25 },
        NumberCase{ "OutsideReadsAsDefault", &Preferences::composerInsetHeight, QVariant(500), 148 },
        NumberCase{ "InsideKept", &Preferences::composerInsetHeight, QVariant(200), 200 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Preferences, NumbersAreWrittenWithinTheirRangeOrNotAtAll)
{
    Preferences &preferences = Preferences::instance();
    preferences.set(Preferences::soundVolume, 3);
    EXPECT_DOUBLE_EQ(UserDefaults::value(Preferences::soundVolume.key)->toDouble(), 1.0);
    preferences.set(Preferences::soundVolume, std::nan(""));
    EXPECT_DOUBLE_EQ(UserDefaults::value(Preferences::soundVolume.key)->toDouble(), 1.0);
    preferences.set(Preferences::composerInsetHeight, 500);
    EXPECT_FALSE(UserDefaults::value(Preferences::composerInsetHeight.key));
}

// An id list is stored as one string joined with ","; one written into the settings file by hand,
// without quotes, reads back as a list, and reads as the same ids.
TEST(Preferences, TextWithCommasKeepsItsStoredForm)
{
    Preferences &preferences = Preferences::instance();
    preferences.set(Preferences::modelPickerRecents, u"claude-sonnet-5-5,gpt-6.1-sol"_s);
    const QVariant stored
        = QSettings(UserDefaults::organization, UserDefaults::application).value(Preferences::modelPickerRecents.key);
    EXPECT_EQ(stored.typeId(), QMetaType::QString);
    EXPECT_EQ(preferences.value(Preferences::modelPickerRecents), u"claude-sonnet-5-5,gpt-6.1-sol"_s);

    QSettings(UserDefaults::organization, UserDefaults::application)
        .setValue(Preferences::modelPickerFavorites.key, QStringList{ u"a"_s, u"b"_s });
    EXPECT_EQ(preferences.value(Preferences::modelPickerFavorites), u"a,b"_s);
    EXPECT_TRUE(preferences.isStored(Preferences::modelPickerFavorites));
    EXPECT_FALSE(preferences.isStored(Preferences::selectedModelID));
    EXPECT_EQ(preferences.value(Preferences::selectedModelID), QString());
}

// Each observer hears of its own key only, once the value is stored; the kept chat values change
// before anyone is told. Writing the value already stored tells no one.
TEST(Preferences, ObserversHearTheirKeyAfterTheValueIsStored)
{
    Preferences &preferences = Preferences::instance();
    QObject context;
    QList<bool> docked;
    int widthChanges = 0;
    preferences.observe(Preferences::chatSidebarDocked, &context,
        [&] { docked.append(Preferences::instance().value(Preferences::chatSidebarDocked)); });
    preferences.observe(Preferences::chatSidebarWidth, &context, [&] { ++widthChanges; });

    preferences.set(Preferences::chatSidebarDocked, true);
    preferences.set(Preferences::chatSidebarDocked, false);
    EXPECT_EQ(docked, (QList<bool>{ true, false }));
    EXPECT_EQ(widthChanges, 0);

    ASSERT_TRUE(preferences.chatMarkdownEnabled());
    QSignalSpy markdownChanged(&preferences, &Preferences::chatMarkdownEnabledChanged);
    QList<bool> seen;
    preferences.observe(
        Preferences::chatMarkdown, &context, [&] { seen.append(Preferences::instance().chatMarkdownEnabled()); });
    preferences.set(Preferences::chatMarkdown, false);
    preferences.set(Preferences::chatMarkdown, false);
    EXPECT_EQ(markdownChanged.count(), 1);
    EXPECT_EQ(seen, (QList<bool>{ false }));
    preferences.set(Preferences::chatMarkdown, true);
    EXPECT_TRUE(preferences.chatMarkdownEnabled());
}

} // namespace
