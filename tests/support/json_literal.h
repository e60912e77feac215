#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <gtest/gtest.h>
#include <string_view>

// JSON that a test writes as text. Text that is not JSON of the asked shape fails the test.

// Any JSON value, a bare string, number or null included.
inline QJsonValue jsonValue(std::string_view text)
{
    QJsonParseError error;
    const QByteArray wrapped = "[" + QByteArray(text.data(), qsizetype(text.size())) + "]";
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        ADD_FAILURE() << "not one JSON value: " << text;
        return QJsonValue(QJsonValue::Undefined);
    }
    return document.array().at(0);
}

inline QJsonObject jsonObject(std::string_view text)
{
    const QJsonValue value = jsonValue(text);
    if (!value.isObject() && !value.isUndefined())
        ADD_FAILURE() << "not a JSON object: " << text;
    return value.toObject();
}

inline QJsonArray jsonArray(std::string_view text)
{
    const QJsonValue value = jsonValue(text);
    if (!value.isArray() && !value.isUndefined())
        ADD_FAILURE() << "not a JSON array: " << text;
    return value.toArray();
}
