#pragma once

#include "json/json_readers.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

// What the `claude` CLI records about a finished tool call, read the same way from a live
// stream-json line and from a session transcript record: the tool-result object and the hunks of
// its structured patch. Templates over the JSON readers (QtJson or SimdJson), so each caller reads
// the bytes it already holds; a shape that does not match reads as absent.
namespace ClaudeRecords {

// The record's tool-result object: transcripts spell the key "toolUseResult", stream-json lines
// "tool_use_result"; the first that holds an object counts.
template <class J> std::optional<typename J::Value> toolUseResult(const typename J::Value &record)
{
    using namespace Qt::StringLiterals;
    for (const QLatin1StringView key : { "toolUseResult"_L1, "tool_use_result"_L1 }) {
        if (auto value = JsonAccess::objectMember<J>(record, key))
            return value;
    }
    return std::nullopt;
}

namespace detail {

// The object elements of a list, and whether the list held nothing else; absent unless a list.
template <class J>
std::optional<QList<typename J::Value>> objectElements(const std::optional<typename J::Value> &list, bool &allObjects)
{
    if (!list || !J::isArray(*list))
        return std::nullopt;
    QList<typename J::Value> objects;
    allObjects = true;
    J::forEach(*list, [&](const typename J::Value &element) {
        if (J::isObject(element))
            objects.append(element);
        else
            allObjects = false;
    });
    return objects;
}

} // namespace detail

// The hunk objects of a tool result's "structuredPatch" (else "structured_patch"): a list of
// nothing but objects is preferred, camel case first; otherwise the object elements of the
// camel-case list, else of the snake-case one; absent when that leaves no hunk.
template <class J> std::optional<QList<typename J::Value>> structuredPatchHunks(const typename J::Value &result)
{
    using namespace Qt::StringLiterals;
    bool camelAllObjects = false;
    bool snakeAllObjects = false;
    const auto camel = detail::objectElements<J>(J::member(result, "structuredPatch"_L1), camelAllObjects);
    const auto snake = detail::objectElements<J>(J::member(result, "structured_patch"_L1), snakeAllObjects);
    if (camel && camelAllObjects)
        return camel;
    if (snake && snakeAllObjects)
        return snake;
    if (camel)
        return camel->isEmpty() ? std::nullopt : camel;
    if (snake && !snake->isEmpty())
        return snake;
    return std::nullopt;
}

// The numbers of a hunk's header, each read camel case first and snake case only when the
// camel-case key is missing.
struct PatchHunkRange {
    qint64 oldStart = 1;
    qint64 oldLines = 0;
    qint64 newStart = 1;
    qint64 newLines = 0;
};

template <class J> PatchHunkRange patchHunkRange(const typename J::Value &hunk)
{
    using namespace Qt::StringLiterals;
    const auto number = [&hunk](QLatin1StringView camel, QLatin1StringView snake, qint64 fallback) {
        auto value = J::member(hunk, camel);
        if (!value)
            value = J::member(hunk, snake);
        return (value ? JsonAccess::looseInteger<J>(*value) : std::nullopt).value_or(fallback);
    };
    return { .oldStart = number("oldStart"_L1, "old_start"_L1, 1),
        .oldLines = number("oldLines"_L1, "old_lines"_L1, 0),
        .newStart = number("newStart"_L1, "new_start"_L1, 1),
        .newLines = number("newLines"_L1, "new_lines"_L1, 0) };
}

// Calls visit(QString) for every string in the hunk's "lines" list, in order (each a diff body
// line with its leading ' ', '+' or '-').
template <class J, class F> void forEachPatchLine(const typename J::Value &hunk, F &&visit)
{
    using namespace Qt::StringLiterals;
    const auto lines = JsonAccess::arrayMember<J>(hunk, "lines"_L1);
    if (!lines)
        return;
    J::forEach(*lines, [&visit](const typename J::Value &line) {
        if (J::isString(line))
            visit(J::string(line));
    });
}

} // namespace ClaudeRecords
