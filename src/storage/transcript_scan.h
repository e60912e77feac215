#pragma once

// Internal to the storage area: the bulk scan of one transcript file, each line parsed in place
// with simdjson.

#include "storage/transcript_line_reader.h"

#include <QString>

#include <optional>
#include <simdjson.h>

namespace TranscriptScan {

// The line as a JSON object; absent when it is not valid JSON or not an object. The line must be
// followed by TranscriptLineReader::padding readable bytes unless padded is false (then it is
// copied first).
inline std::optional<simdjson::dom::element> parseObject(
    simdjson::dom::parser &parser, QByteArrayView line, bool padded = true)
{
    simdjson::dom::element root;
    if (parser.parse(reinterpret_cast<const uint8_t *>(line.data()), size_t(line.size()), !padded).get(root))
        return std::nullopt;
    if (!root.is_object())
        return std::nullopt;
    return root;
}

// Calls visit with every line of the file that is a JSON object, in file order, until visit
// returns false. False when the file cannot be opened.
template <class F> bool forEachRecord(const QString &path, F &&visit)
{
    TranscriptLineReader reader(path);
    if (!reader.isOpen())
        return false;
    simdjson::dom::parser parser;
    while (const auto line = reader.nextLine()) {
        if (const auto record = parseObject(parser, *line)) {
            if (!visit(*record))
                break;
        }
    }
    return true;
}

// The string value of a member, as a view into the parsed line; absent when missing or no string.
inline std::optional<std::string_view> stringView(const simdjson::dom::element &object, std::string_view key)
{
    std::string_view text;
    if (object.at_key(key).get_string().get(text))
        return std::nullopt;
    return text;
}

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The file name without its last extension (agent-a1b2.jsonl gives agent-a1b2).
QString fileStem(const QString &path);

// The file's content modification time in milliseconds since 1970; absent when unavailable.
std::optional<qint64> fileModifiedMsecs(const QString &path);

} // namespace TranscriptScan
