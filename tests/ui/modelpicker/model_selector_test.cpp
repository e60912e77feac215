#include "model_picker_fixture.h"
#include "platform/user_defaults.h"
#include "viewmodel/composer/model_selection.h"
#include "viewmodel/composer/model_selector_rules.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ModelPickerFixture;
using enum ClaudeEffort;

namespace {

const ClaudeModelOption claude = option(u"claude-x"_s, u"Claude X"_s, false, { Low, Medium, High });
const ClaudeModelOption plain = option(u"claude-haiku-3"_s, u"Haiku 3"_s);
const ClaudeModelOption kimiCode = option(u"kimi-k2-7"_s, u"Kimi 2.7 Code"_s);
const ClaudeModelOption kimiThree = option(u"kimi-k3"_s, u"Kimi 3.0"_s, true, { Max });
const ClaudeModelOption kimiModal = option(u"kimi-modal-k3"_s, u"Kimi K3 Modal"_s, true, { High });

struct FaceCase {
    const char *name;
    ReasoningChoice choice;
    QString effortLabel;
    QStringList surfaceLabels;
    int surfaceIndex;
    bool surfaceEnabled;
};

class SelectorFace : public testing::TestWithParam<FaceCase>
{
};

TEST_P(SelectorFace, EffortTextAndSlider)
{
    const FaceCase &c = GetParam();
    EXPECT_EQ(ModelSelectorRules::effortLabel(c.choice), c.effortLabel);
    const ModelSelectorRules::EffortSurface surface = ModelSelectorRules::effortSurface(c.choice);
    EXPECT_EQ(surface.labels, c.surfaceLabels);
    EXPECT_EQ(surface.selectedIndex, c.surfaceIndex);
    EXPECT_EQ(surface.isEnabled, c.surfaceEnabled);
}

const QStringList lowMediumHigh{ u"Low"_s, u"Medium"_s, u"High"_s };

INSTANTIATE_TEST_SUITE_P(ModelSelectorRules, SelectorFace,
    testing::Values(FaceCase{ "High", { claude, High }, u"High"_s, lowMediumHigh, 2, true },
        FaceCase{ "Medium", { claude, Medium }, u"Medium"_s, lowMediumHigh, 1, true },
        FaceCase{ "EffortTheModelLacks", { claude, Ultracode }, u"Ultracode"_s, lowMediumHigh, 0, true },
        FaceCase{ "NoEfforts", { plain, High }, {}, { u"No effort control"_s }, 0, false },
        FaceCase{ "KimiCode", { kimiCode, High, true }, u"Thinking"_s, { u"Thinking always on"_s }, 0, false },
        FaceCase{ "KimiThreeOff", { kimiThree, Max, false }, u"Off"_s, { u"Off"_s, u"Max"_s }, 0, true },
        FaceCase{ "KimiThreeOn", { kimiThree, Max, true }, u"Max"_s, { u"Off"_s, u"Max"_s }, 1, true },
        FaceCase{ "ModalOn", { kimiModal, High, true }, u"On"_s, { u"Off"_s, u"On"_s }, 1, true },
        FaceCase{ "ModalOff", { kimiModal, High, false }, u"Off"_s, { u"Off"_s, u"On"_s }, 0, true },
        FaceCase{ "Gauntlet", { claude, Low, false, true }, u"Gauntlet"_s, lowMediumHigh, 0, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModelSelectorRules, AccessibilityValueNamesTheEffortWhenThereIsOne)
{
    EXPECT_EQ(ModelSelectorRules::accessibilityValue({ claude, Medium }), u"Claude X, Medium"_s);
    EXPECT_EQ(ModelSelectorRules::accessibilityValue({ plain, Medium }), u"Haiku 3"_s);
    EXPECT_EQ(ModelSelectorRules::accessibilityValue({ plain, Medium, false, true }), u"Haiku 3, Gauntlet"_s);
}

// The selection over the fixture's lists, each pick answered by the host.
class Selector : public testing::Test
{
protected:
    Selector()
    {
        selection.setAvailableModels({ claude, plain, kimiThree, kimiModal });
        selection.setSelectedModelID(claude.id);
        selection.setSelectedEffort(Medium);
        answerPicks(selection);
    }

    ModelSelection selection;
    QSignalSpy ripples{ &selection, &ModelSelection::rippleSequenceChanged };
    QSignalSpy efforts{ &selection, &ModelSelection::effortPicked };
    QSignalSpy switches{ &selection, &ModelSelection::reasoningEnabledPicked };
};

TEST_F(Selector, EffortStopsPickAndRippleOnlyOnChange)
{
    selection.selectEffort(1);
    EXPECT_EQ(efforts.count(), 0) << "the selected stop";
    selection.selectEffort(2);
    EXPECT_EQ(selection.selectedEffort(), High);
    EXPECT_TRUE(selection.isMaximumTier());
    selection.selectEffort(7);
    EXPECT_EQ(efforts.count(), 1) << "outside the efforts";
    EXPECT_EQ(ripples.count(), 1);
    EXPECT_EQ(switches.count(), 0);
}

TEST_F(Selector, KimiThreeStopsSwitchReasoning)
{
    selection.setSelectedModelID(kimiThree.id);
    EXPECT_FALSE(selection.isReasoningEnabled());
    selection.selectEffort(1);
    EXPECT_TRUE(selection.isReasoningEnabled());
    EXPECT_EQ(selection.selectedEffort(), Max);
    EXPECT_EQ(selection.effortLabel(), u"Max"_s);
    EXPECT_TRUE(selection.isMaximumTier());
    EXPECT_EQ(ripples.count(), 1);

    selection.setSelectedModelID(kimiModal.id);
    EXPECT_EQ(selection.effortLabel(), u"On"_s);
    selection.selectEffort(0);
    EXPECT_FALSE(selection.isReasoningEnabled());
    EXPECT_EQ(ripples.count(), 2);
    EXPECT_EQ(switches.count(), 2);
}

// A Kimi model's stop past its efforts switches reasoning on but sets no effort and plays no ripple.
TEST_F(Selector, KimiStopPastTheEffortsOnlySwitchesOn)
{
    selection.setSelectedModelID(kimiThree.id);
    selection.selectEffort(2);
    EXPECT_TRUE(selection.isReasoningEnabled());
    EXPECT_EQ(efforts.count(), 0);
    EXPECT_EQ(ripples.count(), 0);
}

TEST_F(Selector, CommitsOfANewModelRippleAndPickIt)
{
    QSignalSpy picks(&selection, &ModelSelection::modelPicked);
    selection.commitModel(claude.id);
    EXPECT_EQ(picks.count(), 0);
    selection.commitModel(plain.id);
    EXPECT_EQ(selection.selectedModelID(), plain.id);
    EXPECT_EQ(ripples.count(), 1);
    EXPECT_FALSE(selection.hasHalo());
    EXPECT_EQ(selection.effortSurfaceLabels(), QStringList{ u"No effort control"_s });
}

// The launch asks the host for the activation and changes nothing until the user confirms it;
// confirming turns the mode on and releasing turns it off, each with a ripple.
TEST_F(Selector, GauntletLaunchWaitsForTheConfirmation)
{
    QSignalSpy launches(&selection, &ModelSelection::gauntletLaunchRequested);
    QSignalSpy modes(&selection, &ModelSelection::gauntletEnabledPicked);
    selection.launchGauntlet(QPointF(412.5, 300));
    ASSERT_EQ(launches.count(), 1);
    EXPECT_EQ(launches.first().first().toPointF(), QPointF(412.5, 300));
    EXPECT_FALSE(selection.isGauntletActive());
    EXPECT_EQ(ripples.count(), 0);

    selection.confirmGauntletLaunch();
    EXPECT_TRUE(selection.isGauntletActive());
    EXPECT_EQ(selection.effortLabel(), u"Gauntlet"_s);
    EXPECT_EQ(ripples.count(), 1);
    selection.releaseGauntlet();
    EXPECT_FALSE(selection.isGauntletActive());
    EXPECT_EQ(ripples.count(), 2);
    ASSERT_EQ(modes.count(), 2);
    EXPECT_TRUE(modes.at(0).first().toBool());
    EXPECT_FALSE(modes.at(1).first().toBool());
}

// The launch control is offered as the user's setting says, followed as it changes.
TEST(ModelSelection, ShowsGauntletLoop_FollowsTheSetting)
{
    const QString key = u"tarnwick.settings.gauntletLoop"_s;
    ModelSelection selection;
    EXPECT_FALSE(selection.showsGauntletLoop());
    UserDefaults::setValue(key, true);
    EXPECT_TRUE(waitUntil([&] { return selection.showsGauntletLoop(); }));
    EXPECT_TRUE(ModelSelection().showsGauntletLoop());
    UserDefaults::setValue(key, false);
    EXPECT_TRUE(waitUntil([&] { return !selection.showsGauntletLoop(); }));
    UserDefaults::remove(key);
}

TEST_F(Selector, InputsFromTheFaceForms)
{
    selection.setAvailableModelEntries(
        { QVariantMap{ { u"id"_s, u"gpt-5.5"_s }, { u"label"_s, u"GPT-5.5"_s },
              { u"supportedEfforts"_s, QStringList{ u"low"_s, u"bogus"_s, u"xhigh"_s } } },
            QVariantMap{ { u"label"_s, u"no id"_s } } });
    ASSERT_EQ(selection.availableModels().size(), 1);
    EXPECT_EQ(selection.availableModels().first().supportedEfforts, (QList<ClaudeEffort>{ Low, Xhigh }));
    EXPECT_EQ(selection.selectedModelLabel(), u"GPT-5.5"_s) << "an unknown selection shows the first model";
    EXPECT_EQ(selection.selectedProviderName(), u"codex"_s);

    selection.setSelectedEffortName(u"nonsense"_s);
    EXPECT_EQ(selection.selectedEffort(), Medium);
    selection.setProvidersNeedingAuthNames({ u"codex"_s, u"nobody"_s });
    EXPECT_EQ(selection.providersNeedingAuth(), QSet<AIProvider>{ AIProvider::Codex });
    selection.setCurrentThreadProviderName(u"kimi-modal"_s);
    EXPECT_EQ(selection.currentThreadProvider(), AIProvider::KimiModal);
    selection.setCurrentThreadProviderName({});
    EXPECT_FALSE(selection.currentThreadProvider().has_value());

    QSignalSpy signIns(&selection, &ModelSelection::signInRequested);
    selection.requestSignIn(u"rubbish"_s);
    selection.requestSignIn(u"codex"_s);
    ASSERT_EQ(signIns.count(), 1);
    EXPECT_EQ(signIns.first().at(0).toString(), u"codex"_s);
}

} // namespace
