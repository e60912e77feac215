#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QObject;

// The GET requests of the skills library: the header "User-Agent: Corvane", a 60-second time-out,
// no credentials and no cookies, and a cap on the body, so a hostile or broken server can neither
// stall a load for long nor fill the memory.
namespace SkillHttp {

struct Response {
    enum class Outcome {
        Received, // an HTTP answer with `status` and `body` (any status)
        TransportFailure, // no answer: no connection, a time-out, a TLS error
        NotHttp, // an answer without an HTTP status
        TooLarge, // the body went over the cap; the request was aborted
    };
    Outcome outcome = Outcome::TransportFailure;
    int status = 0;
    QByteArray body;

    bool isSuccess() const { return outcome == Outcome::Received && status >= 200 && status <= 299; }
};

inline constexpr int timeoutMilliseconds = 60'000;

// Sends the request and calls `done` on the GUI thread once it has ended, unless `context` is gone
// by then (its destruction aborts the request). `headers` are sent in addition to the User-Agent.
void get(QNetworkAccessManager &network, const QUrl &url, qint64 maxBodyBytes, QObject *context,
    std::function<void(Response)> done, const QList<QPair<QByteArray, QByteArray>> &headers = {});

} // namespace SkillHttp
