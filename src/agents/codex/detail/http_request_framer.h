#pragma once

#include "agents/codex/kimi_modal_responses_bridge.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace KimiModalBridgeDetail {

// Frames one HTTP/1.1 request out of the bytes of a connection as they arrive. Each byte is looked
// at a bounded number of times whatever the receive sizes: the search for the head's end resumes
// where it stopped, and once the head is read only the body's length is counted. The head may be
// at most KimiModalResponsesBridge::headLimit bytes and the request at most receiveLimit; bytes
// after the body are dropped.
class HttpRequestFramer
{
public:
    // Adds the bytes and says what the connection holds now. After a request or a rejection the
    // outcome stays the same and further bytes are dropped.
    KimiModalResponsesBridge::FramingResult append(QByteArrayView bytes);
    // The request's method, path and headers as soon as its head has been read (before its body
    // has arrived): the caller can refuse it without receiving the body. Absent before that, and
    // once the outcome is final.
    const KimiModalResponsesBridge::HTTPRequest *head() const
    {
        return m_head && !m_final ? &m_head->request : nullptr;
    }

private:
    struct Head {
        KimiModalResponsesBridge::HTTPRequest request; // without its body
        qsizetype bodyStart = 0;
        qsizetype bodyLength = 0;
    };
    KimiModalResponsesBridge::FramingResult readHead(qsizetype headEnd);
    KimiModalResponsesBridge::FramingResult bodyOutcome();

    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes already searched for the blank line
    std::optional<Head> m_head;
    std::optional<KimiModalResponsesBridge::FramingResult> m_final;
};

} // namespace KimiModalBridgeDetail
