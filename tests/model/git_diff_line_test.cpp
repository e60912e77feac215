#include "model/git_diff_line.h"
#include "model/git_records.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = GitDiffLine::Kind;

Decoded<GitDiffLine> decodeLine(const char *json)
{
    return GitDiffLine::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(GitDiffLineKind, JsonOfEachCase)
{
    const std::pair<Kind, const char *> cases[] = {
        { Kind::context(), R"({"type":"context"})" },
        { Kind::addition(), R"({"type":"addition"})" },
        { Kind::deletion(), R"({"type":"deletion"})" },
        { Kind::omittedContext(12), R"({"count":12,"type":"omittedContext"})" },
        { Kind::truncated(340), R"({"remaining":340,"type":"truncated"})" },
    };
    for (const auto &[kind, json] : cases) {
        EXPECT_EQ(QJsonDocument(kind.toJson()).toJson(QJsonDocument::Compact), QByteArray(json));
        EXPECT_EQ(Kind::fromJson(QJsonDocument::fromJson(json).object()), kind) << json;
    }
}

TEST(GitDiffLineKind, Decoding)
{
    const auto decode = [](const char *json) { return Kind::fromJson(QJsonDocument::fromJson(json).object()); };
    EXPECT_EQ(decode(R"({"type":"addition","count":3})"), Kind::addition()) << "payload of a plain case is dropped";
    EXPECT_EQ(decode(R"({"type":"omittedContext","count":3,"remaining":9,"x":1})"), Kind::omittedContext(3));

    const auto noRemaining = decode(R"({"type":"truncated"})");
    ASSERT_FALSE(noRemaining);
    EXPECT_EQ(noRemaining.error(), (DecodeError{ DecodeError::Kind::Missing, u"remaining"_s }));
    EXPECT_FALSE(decode(R"({"type":"omittedContext","count":"3"})"));
    EXPECT_FALSE(decode(R"({"type":"omittedContext","count":1.5})"));
    EXPECT_FALSE(decode(R"({"type":"Context"})"));
    EXPECT_FALSE(decode(R"({"count":1})"));
}

TEST(GitDiffLineKind, EqualityKeepsMarkersApart)
{
    EXPECT_NE(Kind::context(), Kind::omittedContext(0));
    EXPECT_NE(Kind::omittedContext(2), Kind::truncated(2));
    EXPECT_NE(Kind::truncated(2), Kind::truncated(3));
    EXPECT_EQ(Kind::truncated(2).remaining(), 2);
    EXPECT_EQ(Kind::truncated(2).count(), 0);
}

TEST(GitDiffLine, JsonOmitsAbsentFields)
{
    const GitDiffLine added{ u"l1"_s, Kind::addition(), std::nullopt, 7, u"int x;"_s, std::nullopt };
    EXPECT_EQ(QJsonDocument(added.toJson()).toJson(QJsonDocument::Compact),
        R"({"id":"l1","kind":{"type":"addition"},"newLineNumber":7,"text":"int x;"})");
    EXPECT_EQ(GitDiffLine::fromJson(added.toJson()), added);

    const GitDiffLine full{ u"l2"_s, Kind::context(), 3, 4, u""_s, u"patch-9"_s };
    EXPECT_EQ(GitDiffLine::fromJson(full.toJson()), full);

    const auto nulls = decodeLine(R"({"id":"x","kind":{"type":"deletion"},"text":"t","oldLineNumber":null,"y":1})");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->oldLineNumber);
    EXPECT_EQ(nulls->toJson().keys(), (QStringList{ u"id"_s, u"kind"_s, u"text"_s }));
}

TEST(GitDiffLine, DecodingFailures)
{
    const auto noText = decodeLine(R"({"id":"x","kind":{"type":"context"}})");
    ASSERT_FALSE(noText);
    EXPECT_EQ(noText.error(), (DecodeError{ DecodeError::Kind::Missing, u"text"_s }));

    const auto badKind = decodeLine(R"({"id":"x","kind":{"type":"truncated"},"text":""})");
    ASSERT_FALSE(badKind);
    EXPECT_EQ(badKind.error(), (DecodeError{ DecodeError::Kind::Missing, u"kind.remaining"_s }));

    EXPECT_FALSE(decodeLine(R"({"id":"x","kind":"context","text":""})"));
    EXPECT_FALSE(decodeLine(R"({"id":"x","kind":{"type":"context"},"text":"","newLineNumber":"2"})"));
    EXPECT_FALSE(decodeLine(R"({"id":"x","text":""})"));
}

TEST(GitDiffLine, EqualityAndHashCoverEveryField)
{
    const GitDiffLine line{ u"l"_s, Kind::context(), 1, 1, u"x"_s, std::nullopt };
    GitDiffLine withPatch = line;
    withPatch.actionPatchID = u""_s;
    EXPECT_NE(line, withPatch);
    GitDiffLine copy = line;
    EXPECT_EQ(copy, line);
    EXPECT_EQ(qHash(copy), qHash(line));
}

TEST(RunDiffReviewContext, FilePathsKeepOrderAndDuplicates)
{
    EXPECT_TRUE(RunDiffReviewContext{}.filePaths().isEmpty());
    const RunDiffReviewContext context{ u"run"_s, u"a1"_s, u"b2"_s,
        { { u"b.c"_s, 1, 0 }, { u"a.c"_s, 0, 2 }, { u"b.c"_s, 3, 3 } } };
    EXPECT_EQ(context.filePaths(), (QStringList{ u"b.c"_s, u"a.c"_s, u"b.c"_s }));
}
