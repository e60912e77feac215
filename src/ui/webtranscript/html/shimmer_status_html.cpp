#include "ui/webtranscript/html/shimmer_status_html.h"

#include "ui/webtranscript/html/html_escaping.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace ShimmerStatusHtml {

QString thinkingOrbState(const QString &text)
{
    static const struct {
        QList<QLatin1StringView> stems;
        QLatin1StringView state;
    } groups[] = {
        { { "search"_L1, "explor"_L1, "read"_L1, "inspect"_L1, "browse"_L1, "find"_L1, "look up"_L1, "lookup"_L1,
              "open"_L1 },
            "searching"_L1 },
        { { "edit"_L1, "creat"_L1, "build"_L1, "implement"_L1, "patch"_L1, "modify"_L1, "update"_L1, "format"_L1,
              "shape"_L1 },
            "shaping"_L1 },
        { { "summar"_L1, "writ"_L1, "compos"_L1, "draft"_L1, "respond"_L1, "answer"_L1, "generat"_L1 },
            "composing"_L1 },
        { { "validat"_L1, "verify"_L1, "analy"_L1, "reason"_L1, "think"_L1, "solv"_L1, "plan"_L1, "test"_L1,
              "check"_L1 },
            "solving"_L1 },
        { { "connect"_L1, "sync"_L1, "download"_L1, "upload"_L1, "fetch"_L1, "network"_L1 }, "connecting"_L1 },
        { { "delegat"_L1, "coordinat"_L1, "weav"_L1, "subagent"_L1, "parallel"_L1 }, "weaving"_L1 },
        { { "listen"_L1, "receiv"_L1 }, "listening"_L1 },
        { { "wait"_L1, "idle"_L1, "breath"_L1 }, "breathing"_L1 },
    };
    const QString lower = text.trimmed().toLower();
    for (const auto &group : groups) {
        for (const QLatin1StringView stem : group.stems) {
            if (lower.contains(stem))
                return group.state;
        }
    }
    return u"working"_s;
}

QString shimmerStatusHTML(const QString &text)
{
    const QString label = HtmlEscaping::escapeHTML(text);
    return "<div class=\"shimmer-status\">\n  <canvas class=\"thinking-orb\" data-cv-thinking-orb=\"1\" data-orb-state=\""_L1
        + thinkingOrbState(text)
        + "\" width=\"40\" height=\"40\" aria-hidden=\"true\"></canvas>\n  <div class=\"shimmer-text\" data-text=\""_L1
        + label + "\">"_L1 + label + "</div>\n</div>"_L1;
}

} // namespace ShimmerStatusHtml
