#include "json/json_access.h"
#include "json/json_readers.h"
#include "json_literal.h"

#include <QJsonDocument>

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using JsonAccess::QtJson;
using JsonAccess::SimdJson;

namespace {

QJsonObject sample()
{
    return QJsonDocument::fromJson(R"({"s":"text","blank":"  ","n":3,"f":2.5,"t":true,"one":1,"zero":0,
        "null":null,"o":{"k":1},"a":[1,2],"big":1e300})")
        .object();
}

// One JSON value read by both libraries: the reads of each must agree with the expectation.
class BothLibraries
{
public:
    explicit BothLibraries(const char *json)
        : m_qt(jsonValue(json))
    {
        const auto root = m_parser.parse(QByteArrayView(json));
        EXPECT_TRUE(root) << json;
        if (root)
            m_simd = *root;
    }

    template <class F> auto qt(F &&read) const { return read.template operator()<QtJson>(m_qt); }
    template <class F> auto simd(F &&read) const { return read.template operator()<SimdJson>(m_simd); }

private:
    QJsonValue m_qt;
    JsonAccess::SimdParser m_parser;
    simdjson::dom::element m_simd;
};

// Reads `json` through both libraries with `read` and expects `expected` from each.
#define EXPECT_BOTH(json, read, expected)                                                                              \
    do {                                                                                                               \
        const BothLibraries both(json);                                                                                \
        EXPECT_EQ(both.qt(read), expected) << "Qt JSON: " << json;                                                     \
        EXPECT_EQ(both.simd(read), expected) << "simdjson: " << json;                                                  \
    } while (false)

} // namespace

TEST(JsonAccess, WrongTypesAndMissingKeysReadAsAbsent)
{
    const QJsonObject json = sample();
    EXPECT_EQ(JsonAccess::string(json, "s"_L1), u"text"_s);
    EXPECT_FALSE(JsonAccess::string(json, "n"_L1));
    EXPECT_FALSE(JsonAccess::string(json, "null"_L1));
    EXPECT_FALSE(JsonAccess::string(json, "missing"_L1));
    EXPECT_FALSE(JsonAccess::nonBlankString(json, "blank"_L1));
    EXPECT_FALSE(JsonAccess::trimmedString(json, "blank"_L1));
    EXPECT_FALSE(JsonAccess::object(json, "a"_L1));
    EXPECT_FALSE(JsonAccess::array(json, "o"_L1));
    EXPECT_EQ(JsonAccess::array(json, "a"_L1)->size(), 2);
    EXPECT_EQ(JsonAccess::object(json, "o"_L1)->value("k"_L1).toInt(), 1);
    EXPECT_TRUE(JsonAccess::hasString(json, "s"_L1, "text"_L1));
    EXPECT_FALSE(JsonAccess::hasString(json, "n"_L1, "3"_L1));
}

TEST(JsonAccess, NumbersReadLeniently)
{
    const QJsonObject json = sample();
    EXPECT_EQ(JsonAccess::integer(json, "n"_L1), 3);
    EXPECT_FALSE(JsonAccess::integer(json, "f"_L1)) << "a fraction is not an integer";
    EXPECT_FALSE(JsonAccess::integer(json, "big"_L1)) << "out of range";
    EXPECT_EQ(JsonAccess::number(json, "f"_L1), 2.5);
    EXPECT_EQ(JsonAccess::boolean(json, "t"_L1), true);
    EXPECT_EQ(JsonAccess::boolean(json, "one"_L1), true);
    EXPECT_EQ(JsonAccess::boolean(json, "zero"_L1), false);
    EXPECT_FALSE(JsonAccess::boolean(json, "s"_L1));
}

TEST(JsonAccess, ParseObjectAcceptsOnlyObjects)
{
    EXPECT_TRUE(JsonAccess::parseObject(R"({"a":1})"));
    EXPECT_FALSE(JsonAccess::parseObject("[1]"));
    EXPECT_FALSE(JsonAccess::parseObject("{\"a\":"));
    EXPECT_FALSE(JsonAccess::parseObject(""));
}

TEST(JsonAccess, LooseIntegerReadsNumbersBooleansAndDecimalStrings)
{
    struct Case {
        const char *json;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        { "42", 42 },
        { "-7", -7 },
        { "3.9", 3 },
        { "-3.9", -3 },
        { "true", 1 },
        { "false", 0 },
        { "1e300", std::nullopt },
        { R"("123")", 123 },
        { R"("+5")", 5 },
        { R"("-5")", -5 },
        { R"("9223372036854775807")", std::numeric_limits<qint64>::max() },
        { R"("9223372036854775808")", std::nullopt },
        { R"(" 5")", std::nullopt },
        { R"("5.0")", std::nullopt },
        { R"("1e3")", std::nullopt },
        { R"("")", std::nullopt },
        { R"("+")", std::nullopt },
        { "null", std::nullopt },
        { "[1]", std::nullopt },
        { R"({"v":1})", std::nullopt },
    };
    const auto read = []<class J>(const typename J::Value &value) { return JsonAccess::looseInteger<J>(value); };
    for (const Case &c : cases)
        EXPECT_BOTH(c.json, read, c.expected);
}

TEST(JsonAccess, TruncatedIntegerTakesOnlyNumbers)
{
    struct Case {
        const char *json;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        { "42.9", 42 },
        { "-3.7", -3 },
        { "9007199254740993", 9007199254740993 },
        { "1e30", std::nullopt },
        { "true", std::nullopt },
        { R"("5")", std::nullopt },
        { "null", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(JsonAccess::truncatedInteger(jsonValue(c.json)), c.expected) << c.json;
}

TEST(JsonAccess, ScalarTextGivesTextFormsOfNumbers)
{
    struct Case {
        const char *json;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { R"(" padded ")", u" padded "_s },
        { "42", u"42"_s },
        { "3.5", u"3.5"_s },
        { "true", u"1"_s },
        { "null", std::nullopt },
        { "{}", std::nullopt },
        { "[]", std::nullopt },
    };
    const auto read = []<class J>(const typename J::Value &value) { return JsonAccess::scalarText<J>(value); };
    for (const Case &c : cases)
        EXPECT_BOTH(c.json, read, c.expected);
}

TEST(JsonAccess, FirstScalarTextSkipsBlankAndWrongTypedKeys)
{
    const char *json = R"({"path":"  ","file_path":null,"filePath":["x"],"target_path":7,"x":"y"})";
    const auto found = []<class J>(const typename J::Value &object) {
        return JsonAccess::firstScalarText<J>(object, { "path"_L1, "file_path"_L1, "filePath"_L1, "target_path"_L1 });
    };
    EXPECT_BOTH(json, found, std::optional(u"7"_s));
    const auto missing = []<class J>(const typename J::Value &object) {
        return JsonAccess::firstScalarText<J>(object, { "path"_L1, "missing"_L1 });
    };
    EXPECT_BOTH(json, missing, std::optional<QString>());
    EXPECT_FALSE(JsonAccess::firstScalarText(std::nullopt, { "x"_L1 }));
}

TEST(JsonAccess, BothLibrariesReadMembersAlike)
{
    const char *json = R"({"s":" text ","blank":" ","n":0,"d":2.5,"t":true,"null":null,"o":{"k":1},"a":[1],
        "twice":"first","twice":"last","b":{"x":1},"A":"upper","\u00e9":1,"\ue000":2,"\ud83d\ude00":3})";
    const auto member = [](QLatin1StringView key, auto read) {
        return [key, read]<class J>(const typename J::Value &object) {
            const auto value = J::member(object, key);
            return value ? read.template operator()<J>(*value) : std::nullopt;
        };
    };
    const auto string = []<class J>(const typename J::Value &value) -> std::optional<QString> {
        return J::isString(value) ? std::optional(J::string(value)) : std::nullopt;
    };
    const auto boolean = []<class J>(const typename J::Value &value) { return J::boolean(value); };
    EXPECT_BOTH(json, member("s"_L1, string), std::optional(u" text "_s));
    EXPECT_BOTH(json, member("twice"_L1, string), std::optional(u"last"_s));
    EXPECT_BOTH(json, member("n"_L1, string), std::optional<QString>());
    EXPECT_BOTH(json, member("missing"_L1, string), std::optional<QString>());
    EXPECT_BOTH(json, member("t"_L1, boolean), std::optional(true));
    EXPECT_BOTH(json, member("n"_L1, boolean), std::optional(false));
    EXPECT_BOTH(json, member("d"_L1, boolean), std::optional(true));
    EXPECT_BOTH(json, member("null"_L1, boolean), std::optional<bool>());
    EXPECT_BOTH(json, member("s"_L1, boolean), std::optional<bool>());

    const auto trimmed = []<class J>(const typename J::Value &object) {
        return std::pair(
            JsonAccess::trimmedStringMember<J>(object, "s"_L1), JsonAccess::trimmedStringMember<J>(object, "blank"_L1));
    };
    EXPECT_BOTH(json, trimmed, std::pair(std::optional(u"text"_s), std::optional<QString>()));
    const auto kinds = []<class J>(const typename J::Value &object) {
        return QList<bool>{ JsonAccess::objectMember<J>(object, "o"_L1).has_value(),
            JsonAccess::objectMember<J>(object, "a"_L1).has_value(),
            JsonAccess::arrayMember<J>(object, "a"_L1).has_value(), JsonAccess::isTrueMember<J>(object, "t"_L1),
            JsonAccess::isTrueMember<J>(object, "n"_L1), JsonAccess::hasString<J>(object, "s"_L1, " text "_L1),
            JsonAccess::hasString<J>(object, "n"_L1, "0"_L1) };
    };
    EXPECT_BOTH(json, kinds, (QList<bool>{ true, false, true, true, false, true, false }));

    // Member values in Qt JSON's key order, a repeated key once with its last value.
    const auto order = []<class J>(const typename J::Value &object) {
        QStringList texts;
        J::forEachMember(object, [&](const typename J::Value &value) {
            texts.append(QString::fromUtf8(QJsonDocument(QJsonArray{ J::toQt(value) }).toJson(QJsonDocument::Compact)));
        });
        return texts;
    };
    const BothLibraries both(json);
    EXPECT_EQ(both.simd(order), both.qt(order));
    EXPECT_EQ(both.qt(order).first(), uR"(["upper"])"_s);
}

TEST(JsonAccess, SimdParserNeedsNoPaddingAndRefusesWhatIsNotJson)
{
    JsonAccess::SimdParser parser;
    const QByteArray line = R"({"a":"b"} trailing)";
    EXPECT_TRUE(parser.parse(QByteArrayView(line).first(9)));
    EXPECT_FALSE(parser.parse(line));
    EXPECT_FALSE(parser.parse(""));
}
