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
    QtWebEngineQuick::initialize();
}

} // namespace TranscriptPageEngine
