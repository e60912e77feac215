#pragma once

// Internal to the storage area: the bulk scan of transcript lines with simdjson. A line is walked
// member by member on demand, so the big members that a summary does not need (system-prompt
// snapshots, request shapes, tool output) are stepped over without being decoded; only the small
// parts that matter are parsed into a DOM and read through TranscriptJson.

#include "storage/detail/transcript_line_reader.h"

#include <QString>

#include <bit>
#include <optional>
#include <simdjson.h>
#include <string_view>

namespace TranscriptScan {

// A piece of JSON text inside a buffer that holds at least simdjson::SIMDJSON_PADDING readable bytes
// after its end (a transcript line read by TranscriptLineReader, or a member of one).
using PaddedText = std::string_view;

class Scanner
{
public:
    // Calls visit(key, value) for every member of the JSON object text; visit reads the value or
    // leaves it, and returns false to reject the text. False when the text is not one well-formed
    // JSON object (as far as the members read show) or visit rejected it. Views that visit takes
    // from value.get_string() are valid only until the next scan.
    template <class F> bool forEachMember(PaddedText text, F &&visit)
    {
        simdjson::ondemand::document document;
        makeRoom(m_onDemand, text.size());
        if (m_onDemand.iterate(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING).get(document))
            return false;
        simdjson::ondemand::object object;
        if (document.get_object().get(object))
            return false;
        for (auto member : object) {
            simdjson::ondemand::field field;
            std::string_view key;
            if (std::move(member).get(field) || field.unescaped_key().get(key))
                return false;
            if (!visit(key, field.value()))
                return false;
        }
        // Nothing may follow the object (two objects on one line are no record).
        return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
    }

    // Calls visit(value) for every element of the JSON array text until visit returns false. Nothing
    // happens when the text is not an array; an element that is not well formed ends the walk.
    template <class F> void forEachElement(PaddedText text, F &&visit)
    {
        simdjson::ondemand::document document;
        simdjson::ondemand::array array;
        makeRoom(m_onDemand, text.size());
        if (m_onDemand.iterate(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING).get(document)
            || document.get_array().get(array))
            return;
        for (auto element : array) {
            simdjson::ondemand::value value;
            if (std::move(element).get(value) || !visit(value))
                return;
        }
    }

    // The text as a DOM value; absent when it is not valid JSON.
    std::optional<simdjson::dom::element> parse(PaddedText text)
    {
        simdjson::dom::element root;
        makeRoom(m_dom, text.size());
        if (m_dom.parse(reinterpret_cast<const uint8_t *>(text.data()), text.size(), false).get(root))
            return std::nullopt;
        return root;
    }

    // Bytes of JSON text the DOM parser has room for: it grows to the longest text parsed.
    size_t domCapacity() const { return m_dom.capacity(); }

private:
    // Room for a text of `length` bytes, grown by doubling. A parser left to grow itself takes the
    // exact length of each longer text, and over a history's many ever longer lines the buffers it
    // left behind stay resident, scattered over the allocator's arenas (tens of MB over all threads).
    template <class Parser> static void makeRoom(Parser &parser, size_t length)
    {
        // Failing, the parser is left to try the exact length itself.
        if (length > parser.capacity() && parser.allocate(std::bit_ceil(length)) != simdjson::SUCCESS)
            return;
    }

    simdjson::ondemand::parser m_onDemand;
    simdjson::dom::parser m_dom;
};

// The raw JSON text of a value, which stays inside the scanned buffer (and so keeps its padding).
std::optional<PaddedText> rawValue(simdjson::ondemand::value value);

// A string value, unescaped (valid until the scanner's next scan).
std::optional<std::string_view> stringValue(simdjson::ondemand::value value);

// A boolean, or a number read as one (non-zero is true).
std::optional<bool> booleanValue(simdjson::ondemand::value value);

// What reading transcripts one after another can reuse: the line buffer and the parsers' memory.
// One per thread.
struct Workspace {
    TranscriptLineReader reader;
    Scanner scanner;
};

// Calls visit with every line of the file, in file order, until visit returns false. False when the
// file cannot be opened or a read fails before visit has stopped the walk.
template <class F> bool forEachLine(TranscriptLineReader &reader, const QString &path, F &&visit)
{
    reader.open(path);
    while (const auto line = reader.nextLine()) {
        if (!visit(PaddedText(line->data(), size_t(line->size()))))
            return true;
    }
    return !reader.failed();
}

// The line copied into a buffer with padding, for callers that hold a bare line.
simdjson::padded_string padded(QByteArrayView line);

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The file name without its last extension (agent-a1b2.jsonl gives agent-a1b2).
QString fileStem(const QString &path);

// The file's content modification time in milliseconds since 1970; absent when unavailable.
std::optional<qint64> fileModifiedMsecs(const QString &path);

} // namespace TranscriptScan
