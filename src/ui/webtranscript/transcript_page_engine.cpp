#include "ui/webtranscript/transcript_page_engine.h"

#include "ui/webtranscript/page_url_schemes.h"

#include <QtWebEngineQuick>

namespace TranscriptPageEngine {

void initializeBeforeApplication()
{
    PageUrlSchemes::registerSchemes();
    // Screen readers read the conversation from the page; the engine builds its accessibility tree
    // only while an assistive technology is active.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    // The page is drawn over the application's dark backdrop: the engine takes the dark appearance,
    // so the page's system colours and its dark palettes apply.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--force-dark-mode"))
        flags += " --force-dark-mode";
    // An agent's visualisation runs script in the page's frames, and WebRTC sends its packets (STUN
    // to any host, and the DNS look-ups for it) past the request interceptor and every content
    // policy. The page's scripts take WebRTC away (TranscriptPageProfile), but a frame can reach a
    // fresh window of its own before any script of ours runs there: the engine itself is told to
    // use no UDP that does not go through a proxy, and the engine has none, so no packet leaves.
    if (!flags.contains("--force-webrtc-ip-handling-policy"))
        flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QtWebEngineQuick::initialize();
}

} // namespace TranscriptPageEngine
