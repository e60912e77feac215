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
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray(flags + " --force-dark-mode").trimmed());
    QtWebEngineQuick::initialize();
}

} // namespace TranscriptPageEngine
