#include "model/answer_identity.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace AnswerIdentity;

TEST(AnswerIdentity, ThreadKeyTakesTheFirstNonBlankOfThreadSessionAndContext)
{
    const QUuid context = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00cf4fc964ff"_s);
    EXPECT_EQ(completionThreadKey(u" "_s, u"  s-1 \n"_s, context), u"s-1"_s);
    EXPECT_EQ(completionThreadKey(u" t-1 "_s, u"s-1"_s, context), u"t-1"_s);
    EXPECT_EQ(completionThreadKey(std::nullopt, u"\t"_s, context), u"6F9619FF-8B86-D011-B42D-00CF4FC964FF"_s);
    EXPECT_EQ(completionThreadKey(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
}

TEST(AnswerIdentity, NamesAnAnswerByItsMessageOrByItsSessionAndDigest)
{
    EXPECT_EQ(messageIdentityKey(u"  msg_1 "_s, u"S1"_s, u"ignored"_s), u"assistant:msg_1"_s);
    const QString abc = u"session:unknown-session|sha256:"
                        u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
    EXPECT_EQ(messageIdentityKey(std::nullopt, std::nullopt, u"abc"_s), abc);
    EXPECT_EQ(messageIdentityKey(u" "_s, u" "_s, u"abc"_s), abc);
    EXPECT_EQ(sessionTextIdentityKey(u" S1 "_s, u"abc"_s), QString(abc).replace(u"unknown-session"_s, u"S1"_s));
    EXPECT_NE(sessionTextIdentityKey(u"S1"_s, u"abc"_s), sessionTextIdentityKey(u"S1"_s, u"abc\n"_s))
        << "the text is hashed as given";
}
