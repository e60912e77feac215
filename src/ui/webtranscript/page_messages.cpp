#include "ui/webtranscript/page_messages.h"

#include "ui/effects/external_links.h"

#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace PageMessages {

namespace {

std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<double> finiteNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() && std::isfinite(value.toDouble()) ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<Message> scrollState(const QJsonValue &body)
{
    ScrollState message;
    if (!body.isObject()) {
        const std::optional<bool> pinned = readBoolean(body);
        if (!pinned)
            return std::nullopt;
        message.isPinnedToBottom = *pinned;
        message.pinnedOnly = true;
        return message;
    }
    const QJsonObject object = body.toObject();
    if (!object.value("isPinnedToBottom"_L1).isBool())
        return std::nullopt;
    message.isPinnedToBottom = object.value("isPinnedToBottom"_L1).toBool();
    if (const QJsonValue visible = object.value("isLatestMessageVisible"_L1); visible.isBool())
        message.isLatestMessageVisible = visible.toBool();
    const QJsonValue mode = object.value("mode"_L1);
    const QString modeText = mode.toString();
    if (!mode.isString()
        || (modeText != "turn-follow"_L1 && modeText != "reading-locked"_L1 && modeText != "manual"_L1))
        return message; // Clear
    const QJsonValue scrollTop = object.value("scrollTop"_L1);
    if (!scrollTop.isDouble())
        return message; // Clear
    if (!std::isfinite(scrollTop.toDouble())) {
        message.persisted = ScrollState::Persisted::Keep;
        return message;
    }
    message.persisted = ScrollState::Persisted::Replace;
    message.state.mode = modeText;
    message.state.scrollTop = scrollTop.toDouble();
    if (const std::optional<QString> anchor = optionalString(object, "anchorMessageID"_L1);
        anchor && !anchor->isEmpty())
        message.state.anchorMessageID = anchor;
    message.state.protectedScrollTop = finiteNumber(object, "protectedScrollTop"_L1);
    message.state.visibleAnchorMessageID = optionalString(object, "visibleAnchorMessageID"_L1);
    message.state.visibleAnchorOffset = finiteNumber(object, "visibleAnchorOffset"_L1);
    message.state.atEnd = object.value("atEnd"_L1).toBool(false);
    return message;
}

std::optional<SubagentHoverPayload> hoverPayload(const QJsonObject &object)
{
    const QJsonValue hovering = object.value("isHovering"_L1);
    if (!hovering.isBool() || !hovering.toBool() || !object.value("nickname"_L1).isString()
        || !object.value("color"_L1).isString() || !object.value("anchorX"_L1).isDouble()
        || !object.value("anchorY"_L1).isDouble())
        return std::nullopt;
    return SubagentHoverPayload{ object.value("nickname"_L1).toString(), optionalString(object, "agentType"_L1),
        optionalString(object, "modelDisplayName"_L1), optionalString(object, "agentDescription"_L1),
        object.value("color"_L1).toString(), object.value("anchorX"_L1).toDouble(),
        object.value("anchorY"_L1).toDouble() };
}

std::optional<RunPillPayload> pillPayload(const QJsonObject &object)
{
    const QJsonValue presented = object.value("isPresented"_L1);
    const QJsonValue runID = object.value("runID"_L1);
    if (!presented.isBool() || !presented.toBool() || !runID.isString() || runID.toString().isEmpty()
        || !object.value("anchorX"_L1).isDouble() || !object.value("anchorY"_L1).isDouble())
        return std::nullopt;
    return RunPillPayload{ runID.toString(), object.value("anchorX"_L1).toDouble(),
        object.value("anchorY"_L1).toDouble() };
}

} // namespace

std::optional<bool> readBoolean(const QJsonValue &body)
{
    if (body.isBool())
        return body.toBool();
    if (body.isString())
        return body.toString() == "true"_L1 || body.toString() == "1"_L1;
    if (body.isDouble())
        return body.toDouble() != 0;
    return std::nullopt;
}

std::optional<Message> read(QStringView name, const QJsonValue &body)
{
    const QJsonObject object = body.toObject();
    if (name == u"cvLightbox") {
        if (const std::optional<bool> open = readBoolean(body))
            return Lightbox{ *open };
    } else if (name == u"cvScrollState") {
        return scrollState(body);
    } else if (name == u"cvSiriBackdrop") {
        if (body.isDouble() && std::isfinite(body.toDouble()))
            return SiriBackdrop{ body.toDouble() };
    } else if (name == u"cvRenderReady") {
        if (body.isString())
            return RenderReady{ body.toString() };
    } else if (name == u"cvPatchPainted") {
        if (body.isDouble() && body.toDouble() >= 1 && body.toDouble() <= std::numeric_limits<int>::max()
            && body.toDouble() == std::trunc(body.toDouble()))
            return PatchPainted{ int(body.toDouble()) };
    } else if (name == u"cvSubagentHover") {
        if (body.isObject())
            return SubagentHover{ hoverPayload(object) };
    } else if (name == u"cvSubagentOpen") {
        if (object.value("threadID"_L1).isString())
            return SubagentOpen{ object.value("threadID"_L1).toString() };
    } else if (name == u"cvReasoningPopover") {
        if (body.isObject())
            return ReasoningPopover{ pillPayload(object) };
    } else if (name == u"cvChangesPopover") {
        if (body.isObject())
            return ChangesPopover{ pillPayload(object) };
    } else if (name == u"cvOpenLink") {
        const QUrl url(object.value("href"_L1).toString(), QUrl::StrictMode);
        if (ExternalLinks::actionFor(url) != ExternalLinks::Action::Ignore)
            return OpenLink{ url };
    } else if (name == u"cvLongMessage") {
        if (const QJsonValue id = object.value("messageID"_L1); id.isString() && !id.toString().isEmpty())
            return LongMessage{ id.toString() };
    }
    return std::nullopt;
}

} // namespace PageMessages
