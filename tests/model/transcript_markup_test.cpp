#include "model/transcript_markup.h"

#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;

TEST(TranscriptMarkup, CleanCodexUserMessageText)
{
    const QString untouched = u"  # Title\n\nMy request for Codex:\nx "_s;
    EXPECT_EQ(TranscriptMarkup::cleanCodexUserMessageText(untouched), untouched) << "no IDE-context marker";
    const QString noHeading = u"# Files mentioned by the user:\n- a.cpp\n"_s;
    EXPECT_EQ(TranscriptMarkup::cleanCodexUserMessageText(noHeading), noHeading);
    EXPECT_EQ(
        TranscriptMarkup::cleanCodexUserMessageText(u"# Files mentioned by the user:\n- a\n### my request:\n do x "_s),
        u"do x"_s);
    const QString onlyImage = u"# Context from my IDE setup:\n## My request for Codex:\n<image>x</image>"_s;
    EXPECT_EQ(TranscriptMarkup::cleanCodexUserMessageText(onlyImage), onlyImage) << "nothing left: unchanged";
}

TEST(TranscriptMarkup, ClaudeLocalCommandMarkup)
{
    const std::pair<QString, bool> cases[] = {
        { u"<local-command-stdout>done</local-command-stdout>"_s, true },
        { u"  <local-command-stderr></local-command-stderr>\n"_s, true },
        { u"<local-command-caveat>Caveat: x</local-command-caveat>"_s, true },
        { u"<local-command-stdout>a</local-command-stdout> and text"_s, false },
        { u"<local-command-stdout></local-command-stdout"_s, false },
        { u"<command-name>/clear</command-name>\n<command-message>clear</command-message>\n<command-args></command-args>"_s,
            true },
        { u"<command-name>/x</command-name> but also words"_s, false },
        { u"<command-name>/x</command-args>"_s, false },
        { u" <command-message>m</command-message> "_s, true },
        { u"<command-other>x</command-other>"_s, false },
        { u"<command-name>"_s, false },
        { u"plain text"_s, false },
        { u"   "_s, false },
    };
    for (const auto &[text, markup] : cases)
        EXPECT_EQ(TranscriptMarkup::isClaudeLocalCommandMarkup(text), markup) << text.toStdString();
}
