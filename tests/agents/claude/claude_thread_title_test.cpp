#include "agents/claude/claude_thread_title.h"
#include "cli_environment.h"
#include "mock_server.h"
#include "one_shot_test_support.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

struct TitleCase {
    const char *name;
    QString answer;
    std::optional<QString> expected;
    friend void PrintTo(const TitleCase &test, std::ostream *out) { *out << test.name; }
};

class GeneratedTitle : public testing::TestWithParam<TitleCase>
{
};

QHash<QString, QString> asOverrides(const QProcessEnvironment &environment)
{
    QHash<QString, QString> overrides;
    for (const QString &name : environment.keys())
        overrides.insert(name, environment.value(name));
    return overrides;
}

} // namespace

TEST_P(GeneratedTitle, KeepsOnlyAShortLastLine)
{
    EXPECT_EQ(sanitizeGeneratedTitle(GetParam().answer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, GeneratedTitle,
    testing::Values(TitleCase{ "QuotedWithFullStopAfterAPreamble", u"Sure!\n\"Fix Login Redirect Loop.\""_s,
                        u"Fix Login Redirect Loop"_s },
        TitleCase{ "MarkdownHeadingAndDashes", u"#`Parser Cleanup`\u2013\u2014"_s, u"Parser Cleanup"_s },
        TitleCase{ "NineWordsLastLineEvenAfterAGoodOne",
            u"Good Title Here\none two three four five six seven eight nine"_s, std::nullopt },
        TitleCase{ "SixWordsKeepTheFirstFour", u"Add Dark Mode To Settings Page"_s, u"Add Dark Mode To"_s },
        TitleCase{
            "OverSixtyCharacters", u"Internationalization Localization Accessibility Considerations"_s, std::nullopt },
        TitleCase{ "QuestionMarkStays", u"Why Tests Fail?"_s, u"Why Tests Fail?"_s },
        TitleCase{ "InnerWhiteSpaceFolds", u"  Tabs\tand\u00a0Spaces  "_s, u"Tabs and Spaces"_s },
        TitleCase{ "BlankLinesAfterTheTitleAndOtherLineBreaks", u"Deploy Script\u2028  \r\n\n"_s, u"Deploy Script"_s },
        TitleCase{ "OnlyDecoration", u"\"...\""_s, std::nullopt }, TitleCase{ "Blank", u" \n \n"_s, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ThreadTitlePrompt, CarriesTheFirst2000CharactersOfTheMessageTrimmed)
{
    const QString message = u"  "_s + QString(1998, u'a') + QString(500, u'b');
    const auto prompt = threadTitlePrompt(message);
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->startsWith(u"Below is the opening message of a chat."_s));
    EXPECT_TRUE(prompt->endsWith(u"\n\n<opening_message>\n"_s + QString(1998, u'a') + u"\n</opening_message>"_s))
        << "the message is cut at 2000 characters, then trimmed";

    EXPECT_FALSE(threadTitlePrompt(u" \n\t "_s));
    EXPECT_FALSE(threadTitlePrompt(QString(2000, u' ') + u"late text"_s)) << "blank within its first 2000 characters";
}

TEST(ThreadTitle, NoMessageOrNoClaudeStartsNothing)
{
    const QString marker = TestEnvironment::scratchHome() + u"/started"_s;
    writeFakeClaude("touch '" + marker.toUtf8() + "'\necho Some Title\n");
    EXPECT_FALSE(generateThreadTitle(u"   "_s, std::nullopt, std::nullopt, {}, scratchLocation()));
    EXPECT_FALSE(QFile::exists(marker));

    QFile::remove(fakeClaudePath());
    const QString emptyFolder = TestEnvironment::scratchHome() + u"/empty"_s;
    QDir().mkpath(emptyFolder);
    if (locateClaudeExecutable(scratchLocation(emptyFolder)))
        GTEST_SKIP() << "a claude is installed in a system folder of this machine";
    EXPECT_FALSE(generateThreadTitle(u"Fix the login"_s, std::nullopt, std::nullopt, {}, scratchLocation(emptyFolder)));
}

TEST(ThreadTitle, RunsInTheProjectFolderWhenItExistsElseInTheHomeFolder)
{
    // The fake answers with the name of the folder it runs in.
    writeFakeClaude("basename \"$(pwd -P)\"\n");
    const QString project = TestEnvironment::scratchHome() + u"/Payments Service"_s;
    QDir().mkpath(project);
    EXPECT_EQ(generateThreadTitle(u"hello"_s, std::nullopt, project, {}, scratchLocation()), u"Payments Service"_s);
    EXPECT_EQ(generateThreadTitle(u"hello"_s, std::nullopt, project + u"/gone"_s, {}, scratchLocation()),
        QDir(TestEnvironment::scratchHome()).dirName());
}

// The child's command line is what any local user reads of it (ps, /proc/<pid>/cmdline): the
// opening message goes on standard input instead.
TEST(ThreadTitle, TheMessageGoesOnStandardInputNotOnTheCommandLine)
{
    const QString record = TestEnvironment::scratchHome() + u"/title-child"_s;
    writeFakeClaude("tr '\\0' '\\n' < /proc/$$/cmdline > '" + record.toUtf8() + ".cmdline'\ncat > '" + record.toUtf8()
        + ".stdin'\necho Private Plans\n");
    const QString message = u"Secret merger plans for Halvorsen Ltd, keep them quiet"_s;
    EXPECT_EQ(
        generateThreadTitle(message, u"claude-sonnet-5-5"_s, std::nullopt, {}, scratchLocation()), u"Private Plans"_s);

    QFile commandLine(record + u".cmdline"_s);
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    const QString arguments = QString::fromUtf8(commandLine.readAll());
    EXPECT_TRUE(arguments.contains(u"--no-session-persistence"_s)) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains(u"Halvorsen"_s)) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains(u"opening_message"_s)) << arguments.toStdString();
    QFile input(record + u".stdin"_s);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(input.readAll()), threadTitlePrompt(message));
}

TEST(ThreadTitle, AFailedCommandGivesNoTitleWhateverItPrinted)
{
    writeFakeClaude("echo Perfectly Good Title\nexit 1\n");
    EXPECT_FALSE(generateThreadTitle(u"hello"_s, std::nullopt, std::nullopt, {}, scratchLocation()));
}

namespace {

class LiveTitle : public testing::TestWithParam<TitleCase>
{
};

} // namespace

// The real `claude` asked for a title by the loopback mock, which answers with the case's text.
TEST_P(LiveTitle, RealClaudeAnswerBecomesTheCleanedTitle)
{
    const auto location = realClaudeLocation();
    ASSERT_TRUE(location);
    const bool failing = GetParam().answer.isEmpty();
    auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s,
        failing ? MockServer::Options{ .scenario = u"error"_s }
                : MockServer::Options{ .arguments = { u"--side-text"_s, GetParam().answer } });
    ASSERT_TRUE(mock) << mock.error().toStdString();
    const QString project = TestEnvironment::scratchHome() + u"/projects/app"_s;
    QDir().mkpath(project);

    const auto title = generateThreadTitle(u"The login page redirects forever after I sign in. Can you fix it?"_s,
        u"claude-sonnet-5-5"_s, project, asOverrides(CliEnvironment::claude(CliFolders::ofRunningTest(), **mock)),
        *location);
    EXPECT_EQ(title, GetParam().expected);
    ASSERT_FALSE((*mock)->requests().isEmpty()) << "claude never reached the mock";
}

INSTANTIATE_TEST_SUITE_P(MockAnswers, LiveTitle,
    testing::Values(TitleCase{ "Quoted", u"\"Fix Login Redirect Loop.\""_s, u"Fix Login Redirect Loop"_s },
        TitleCase{
            "PreambleThenMarkdown", u"Sure! Here is a title:\n\n**Login Redirect Fix**"_s, u"Login Redirect Fix"_s },
        TitleCase{ "Rambling", u"This chat is about a login page that keeps redirecting the user after they sign in"_s,
            std::nullopt },
        TitleCase{
            "LongButShortEnough", u"Fix Endless Login Redirect After Sign In"_s, u"Fix Endless Login Redirect"_s },
        TitleCase{ "ApiError", QString(), std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });
