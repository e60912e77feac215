// A send through a route of the test's, without an agent CLI.

#include "built_features.h"
#include "held_route.h"
#include "runs/run_prompt.h"
#include "test_environment.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The skills' instructions are read where the run starts, off the GUI thread, and the run starts
// with them ahead of the user's words, as the send asked; a skill without a readable SKILL.md
// leaves the words alone.
TEST(RunSend, ASendWithASkillStartsItsRunWithTheSkillsInstructions)
{
    const QString folder = TestEnvironment::scratchHome() + u"/skills/fixer"_s;
    const QString markdown = TestEnvironment::writeFile(folder + u"/SKILL.md"_s, "Say FIX-CI-MARKER when you begin.");
    const SkillLibraryItem fixer{ .id = u"fixer"_s,
        .slug = u"fixer"_s,
        .displayName = u"Fixer"_s,
        .markdownPath = markdown,
        .directoryPath = folder,
        .source = SkillSource::Personal };
    SkillLibraryItem unreadable = fixer;
    unreadable.markdownPath = folder + u"/MISSING.md"_s;

    const struct {
        const char *name;
        SkillLibraryItem skill;
        bool carriesInstructions;
    } cases[] = { { "Readable", fixer, true }, { "Unreadable", unreadable, false } };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TestPorts ports;
        auto route = std::make_shared<HeldRoute>();
        ports.claudeRoute = route;
        Built<WindowFeatures> features(ports.services());
        features.session.setAuthState(ClaudeAuth::Authenticated{});
        features.threads.startNewThread(TestEnvironment::scratchHome());

        SendMessageRequest request;
        request.prompt = u"check the build"_s;
        request.selectedSkills = { test.skill };
        features.send.sendMessage(request);
        ASSERT_EQ(features.runs.state().runs.size(), 1) << "the run is registered when the send returns";

        ASSERT_TRUE(waitUntil([&] { return !route->given().isEmpty(); }));
        const RunTaskInputs given = route->given().first();
        EXPECT_NE(route->threads().first(), QThread::currentThread());
        EXPECT_FALSE(given.promptParts) << "the route gets the composed prompt";
        EXPECT_EQ(given.prompt.contains(u"Say FIX-CI-MARKER when you begin."_s), test.carriesInstructions);
        EXPECT_TRUE(given.prompt.endsWith(u"check the build"_s));
        EXPECT_EQ(given.prompt, RunPrompt::composeUserPrompt(request.prompt, {}, request.selectedSkills));

        route->gate.open();
        settleBackgroundWork();
    }
}
