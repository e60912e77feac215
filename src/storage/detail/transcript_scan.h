#pragma once

// Internal to the storage area: the bulk scan of transcript lines with simdjson. A line is walked
// member by member on demand, so the big members that a summary does not need (system-prompt
// snapshots, request shapes, tool output) are stepped over without being decoded; only the small
// parts that matter are parsed into a DOM and read through TranscriptJson.

#include "storage/detail/transcript_line_reader.h"

#include <QString>

#include <bit>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <type_traits>
#include <vector>

namespace TranscriptScan {

// A piece of JSON text inside a buffer that holds at least simdjson::SIMDJSON_PADDING readable bytes
// after its end (a transcript line read by TranscriptLineReader, or a member of one).
using PaddedText = std::string_view;

// Parsers for texts longer than a bounded scanner's own parsers take, shared by every such scanner
// in the process: the longest lines of a history (tool output, often whole files) then cost a few
// parsers' memory rather than one parser sized to the longest line on every reading thread. A
// scanner borrows one for a scan and gives it back when the scan's values are no longer used; a
// borrower waits while all are lent.
template <class Parser> class SharedParsers
{
public:
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept
            : m_parser(std::move(other.m_parser))
        { }
        Lease &operator=(Lease &&other) noexcept
        {
            reset();
            m_parser = std::move(other.m_parser);
            return *this;
        }
        ~Lease() { reset(); }

        Parser *get() const { return m_parser.get(); }
        void reset()
        {
            if (m_parser)
                instance().giveBack(std::move(m_parser));
        }

    private:
        friend class SharedParsers;
        explicit Lease(std::unique_ptr<Parser> parser)
            : m_parser(std::move(parser))
        { }
        std::unique_ptr<Parser> m_parser;
    };

    static Lease borrow() { return instance().take(); }

    // Lets go of the memory of the parsers not lent now (a listing over, its long lines read).
    static void releaseIdle()
    {
        SharedParsers &shared = instance();
        const std::lock_guard lock(shared.m_mutex);
        shared.m_made -= int(shared.m_idle.size());
        shared.m_idle.clear();
    }

private:
    static constexpr int maximumCount = 4;

    static SharedParsers &instance()
    {
        static SharedParsers shared;
        return shared;
    }

    Lease take()
    {
        std::unique_lock lock(m_mutex);
        m_returned.wait(lock, [&] { return !m_idle.empty() || m_made < maximumCount; });
        if (m_idle.empty()) {
            ++m_made;
            return Lease(std::make_unique<Parser>());
        }
        std::unique_ptr<Parser> parser = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(std::move(parser));
    }

    void giveBack(std::unique_ptr<Parser> parser)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_idle.push_back(std::move(parser));
        }
        m_returned.notify_one();
    }

    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Parser>> m_idle;
    int m_made = 0; // lent and idle
};

class Scanner
{
public:
    // Where a scanner parses a text longer than its own parsers have room for. Its own parsers grow
    // to the longest text (OwnParsers), or stay bounded and borrow a shared parser for a longer
    // text (SharedForLongTexts: for the many scanners of a bulk read, one per thread).
    enum class LongTexts { OwnParsers, SharedForLongTexts };

    explicit Scanner(LongTexts longTexts = LongTexts::OwnParsers)
        : m_bounded(longTexts == LongTexts::SharedForLongTexts)
    { }

    // Calls visit(key, value) for every member of the JSON object text; visit reads the value or
    // leaves it, and returns false to reject the text. False when the text is not one well-formed
    // JSON object (as far as the members read show) or visit rejected it. Views that visit takes
    // from value.get_string() are valid only until the next scan.
    template <class F> bool forEachMember(PaddedText text, F &&visit)
    {
        simdjson::ondemand::document document;
        OnDemandLease lease;
        simdjson::ondemand::parser &parser = parserFor(m_onDemand, lease, text.size());
        if (parser.iterate(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING).get(document))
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
        OnDemandLease lease;
        simdjson::ondemand::parser &parser = parserFor(m_onDemand, lease, text.size());
        if (parser.iterate(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING).get(document)
            || document.get_array().get(array))
            return;
        for (auto element : array) {
            simdjson::ondemand::value value;
            if (std::move(element).get(value) || !visit(value))
                return;
        }
    }

    // The text as a DOM value; absent when it is not valid JSON. The value is valid until the next
    // parse, or (for a bounded scanner) releaseShared().
    std::optional<simdjson::dom::element> parse(PaddedText text)
    {
        simdjson::dom::element root;
        m_domLease.reset();
        simdjson::dom::parser &parser = parserFor(m_dom, m_domLease, text.size());
        if (parser.parse(reinterpret_cast<const uint8_t *>(text.data()), text.size(), false).get(root))
            return std::nullopt;
        return root;
    }

    // Gives back a shared parser the last parse borrowed: its value is no longer used.
    void releaseShared() { m_domLease.reset(); }

    // Bytes of JSON text the DOM parser has room for: it grows to the longest text parsed (up to
    // ownTextLimit for a bounded scanner).
    size_t domCapacity() const { return m_dom.capacity(); }

    // The longest text a bounded scanner's own parsers take: the on-demand one walks whole lines,
    // the DOM one parses only the parts a summary reads (a message's text), and needs about twice
    // the room per byte (its tape).
    static constexpr size_t ownTextLimit = 64 * 1024;
    static constexpr size_t ownDomTextLimit = 16 * 1024;

private:
    template <class Parser> static constexpr size_t ownLimit()
    {
        return std::is_same_v<Parser, simdjson::dom::parser> ? ownDomTextLimit : ownTextLimit;
    }

    using OnDemandLease = SharedParsers<simdjson::ondemand::parser>::Lease;
    using DomLease = SharedParsers<simdjson::dom::parser>::Lease;

    // The parser for a text of `length` bytes, with room for it: the own one, or for a long text in
    // a bounded scanner one borrowed into `lease`.
    template <class Parser> Parser &parserFor(Parser &own, typename SharedParsers<Parser>::Lease &lease, size_t length)
    {
        if (!m_bounded || length <= ownLimit<Parser>()) {
            makeRoom(own, length);
            return own;
        }
        lease = SharedParsers<Parser>::borrow();
        makeRoom(*lease.get(), length);
        return *lease.get();
    }

    // Room for a text of `length` bytes, grown by doubling. A parser left to grow itself takes the
    // exact length of each longer text, and over a history's many ever longer lines the buffers it
    // left behind stay resident, scattered over the allocator's arenas (tens of MB over all threads).
    template <class Parser> static void makeRoom(Parser &parser, size_t length)
    {
        // Failing, the parser is left to try the exact length itself.
        if (length > parser.capacity() && parser.allocate(std::bit_ceil(length)) != simdjson::SUCCESS)
            return;
    }

    bool m_bounded = false;
    simdjson::ondemand::parser m_onDemand;
    simdjson::dom::parser m_dom;
    DomLease m_domLease; // declared after the parsers: given back first
};

// The raw JSON text of a value, which stays inside the scanned buffer (and so keeps its padding).
std::optional<PaddedText> rawValue(simdjson::ondemand::value value);

// A string value, unescaped (valid until the scanner's next scan).
std::optional<std::string_view> stringValue(simdjson::ondemand::value value);

// A boolean, or a number read as one (non-zero is true).
std::optional<bool> booleanValue(simdjson::ondemand::value value);

// What reading transcripts one after another can reuse: the line buffer and the parsers' memory.
// One per thread; its scanner borrows a shared parser for a long line.
struct Workspace {
    TranscriptLineReader reader;
    Scanner scanner{ Scanner::LongTexts::SharedForLongTexts };
};

// Lets go of the shared parsers' and long-line buffers' memory while none is lent (after a bulk read).
void releaseIdleSharedParsers();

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
