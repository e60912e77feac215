#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1Char>
#include <QString>
#include <QStringList>

// The turns of the memory benchmarks: one message per turn, each answered by the loopback mock with
// an answer of its own of a given number of words, whose last sentence names the turn.
namespace BenchTurnScript {

using namespace Qt::StringLiterals;

inline QString endMarker(int turn)
{
    return u"That closes turn %1."_s.arg(turn, 3, 10, QLatin1Char('0'));
}

// A turn's answer: prose in paragraphs of sentences, now and then a name in code or in bold, the
// given number of words, ending in a sentence that names the turn (so that no answer passes for
// another's).
inline QString answerOf(int turn, int words)
{
    static const QStringList vocabulary{ u"the"_s, u"parser"_s, u"keeps"_s, u"its"_s, u"state"_s, u"between"_s,
        u"tokens"_s, u"so"_s, u"nested"_s, u"calls"_s, u"work"_s, u"and"_s, u"each"_s, u"request"_s, u"returns"_s,
        u"a"_s, u"result"_s, u"with"_s, u"error"_s, u"handled"_s, u"once"_s, u"in"_s, u"one"_s, u"place"_s, u"which"_s,
        u"makes"_s, u"tests"_s, u"simpler"_s, u"`read_line()`"_s, u"**buffer**"_s };
    QString text = u"Turn %1 opens here."_s.arg(turn);
    for (int w = 0, n = turn * 7919; w < words - 8; ++w, n = n * 1103515245 + 12345) {
        text += (w % 60 == 59 ? u"\n\n"_s : (w % 12 == 11 ? u". "_s : u" "_s));
        text += vocabulary[qsizetype(quint32(n) >> 8) % vocabulary.size()];
    }
    return text + u".\n\n"_s + endMarker(turn);
}

inline QString promptOf(int turn)
{
    return u"TURN-%1 answer in prose"_s.arg(turn, 3, 10, QLatin1Char('0'));
}

inline QJsonObject textReply(const QString &text)
{
    return { { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, text } } } } };
}

inline QJsonObject mockScript(int turns, int words)
{
    QJsonArray prompts;
    for (int turn = 1; turn <= turns; ++turn) {
        prompts.append(QJsonObject{ { u"contains"_s, promptOf(turn).section(u' ', 0, 0) },
            { u"replies"_s, QJsonArray{ textReply(answerOf(turn, words)) } } });
    }
    return { { u"prompts"_s, prompts }, { u"replies"_s, QJsonArray{ textReply(u"ok"_s) } } };
}

} // namespace BenchTurnScript
