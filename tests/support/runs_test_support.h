#pragma once

#include "model/git_diff_line.h"
#include "qt_test_printers.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <ostream>

namespace RunsTest {

using namespace Qt::StringLiterals;

// A moment of the tests' fixed day, `seconds` after 10:00 UTC.
inline QDateTime at(double seconds)
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).addMSecs(qint64(seconds * 1000));
}

// A diff row as "kind old new text" ("del 2 - b", "omit 46"), so lists of rows read as tables.
inline QString describeKind(const GitDiffLine::Kind &kind)
{
    switch (kind.type()) {
    case GitDiffLine::KindType::Context:
        return u"ctx"_s;
    case GitDiffLine::KindType::Addition:
        return u"add"_s;
    case GitDiffLine::KindType::Deletion:
        return u"del"_s;
    case GitDiffLine::KindType::OmittedContext:
        return u"omit %1"_s.arg(kind.count());
    case GitDiffLine::KindType::Truncated:
        return u"trunc %1"_s.arg(kind.remaining());
    }
    return {};
}

template <typename Row> QString describeRow(const Row &row)
{
    const auto number = [](std::optional<qint64> value) { return value ? QString::number(*value) : u"-"_s; };
    const QString kind = describeKind(row.kind);
    const auto type = row.kind.type();
    if (type == GitDiffLine::KindType::OmittedContext || type == GitDiffLine::KindType::Truncated)
        return kind;
    return QStringList{ kind, number(row.oldLineNumber), number(row.newLineNumber), row.text }.join(u' ');
}

template <typename Rows> QStringList describeRows(const Rows &rows)
{
    QStringList described;
    for (const auto &row : rows)
        described.append(describeRow(row));
    return described;
}

} // namespace RunsTest
