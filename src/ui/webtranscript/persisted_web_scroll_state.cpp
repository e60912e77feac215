#include "ui/webtranscript/persisted_web_scroll_state.h"

using namespace Qt::StringLiterals;

QJsonObject PersistedWebScrollState::toJson() const
{
    QJsonObject json{ { u"mode"_s, mode }, { u"scrollTop"_s, scrollTop } };
    if (anchorMessageID)
        json.insert(u"anchorMessageID"_s, *anchorMessageID);
    if (protectedScrollTop)
        json.insert(u"protectedScrollTop"_s, *protectedScrollTop);
    if (visibleAnchorMessageID)
        json.insert(u"visibleAnchorMessageID"_s, *visibleAnchorMessageID);
    if (visibleAnchorOffset)
        json.insert(u"visibleAnchorOffset"_s, *visibleAnchorOffset);
    if (atEnd)
        json.insert(u"atEnd"_s, true);
    return json;
}
