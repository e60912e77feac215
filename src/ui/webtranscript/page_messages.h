#pragma once

#include "ui/webtranscript/persisted_web_scroll_state.h"

#include <QJsonValue>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>
#include <variant>

// The subagent chip the pointer is over: its texts and the chip's top centre in the page's viewport.
struct SubagentHoverPayload {
    Q_GADGET
    QML_VALUE_TYPE(subagentHoverPayload)
    Q_PROPERTY(QString nickname MEMBER nickname CONSTANT)
    Q_PROPERTY(QVariant agentType READ agentTypeValue CONSTANT)
    Q_PROPERTY(QVariant modelDisplayName READ modelDisplayNameValue CONSTANT)
    Q_PROPERTY(QVariant agentDescription READ agentDescriptionValue CONSTANT)
    Q_PROPERTY(QString colorHex MEMBER colorHex CONSTANT)
    Q_PROPERTY(double anchorX MEMBER anchorX CONSTANT)
    Q_PROPERTY(double anchorY MEMBER anchorY CONSTANT)
public:
    QString nickname;
    std::optional<QString> agentType;
    std::optional<QString> modelDisplayName;
    std::optional<QString> agentDescription;
    QString colorHex;
    double anchorX = 0;
    double anchorY = 0;

    bool operator==(const SubagentHoverPayload &) const = default;
    QVariant agentTypeValue() const { return agentType ? QVariant(*agentType) : QVariant(); }
    QVariant modelDisplayNameValue() const { return modelDisplayName ? QVariant(*modelDisplayName) : QVariant(); }
    QVariant agentDescriptionValue() const { return agentDescription ? QVariant(*agentDescription) : QVariant(); }
};

// An activated reasoning or changes pill: the run and the pill's centre in the page's viewport.
struct RunPillPayload {
    Q_GADGET
    QML_VALUE_TYPE(runPillPayload)
    Q_PROPERTY(QString runID MEMBER runID CONSTANT)
    Q_PROPERTY(double anchorX MEMBER anchorX CONSTANT)
    Q_PROPERTY(double anchorY MEMBER anchorY CONSTANT)
public:
    QString runID;
    double anchorX = 0;
    double anchorY = 0;

    bool operator==(const RunPillPayload &) const = default;
};

// The messages the page posts, read and validated: a body of the wrong kind gives nothing (or, for
// the hover and the pills, a closing message, so a broken report never leaves a card open).
namespace PageMessages {

struct Lightbox {
    bool isOpen = false;
};
struct ScrollState {
    bool isPinnedToBottom = false;
    bool pinnedOnly = false; // a bare value: nothing else is read
    std::optional<bool> isLatestMessageVisible;
    enum class Persisted { Clear, Keep, Replace } persisted = Persisted::Clear;
    PersistedWebScrollState state; // for Replace
};
struct SiriBackdrop {
    double height = 0;
};
struct RenderReady {
    QString token;
};
// The page has drawn the streaming patch of that number.
struct PatchPainted {
    int patch = 0;
};
struct SubagentHover {
    std::optional<SubagentHoverPayload> payload;
};
struct SubagentOpen {
    QString threadID;
};
struct ReasoningPopover {
    std::optional<RunPillPayload> payload;
};
struct ChangesPopover {
    std::optional<RunPillPayload> payload;
};
struct LongMessage {
    QString messageID;
};
struct OpenLink {
    QUrl url; // a web, mail or file address
};

using Message = std::variant<Lightbox, ScrollState, SiriBackdrop, RenderReady, PatchPainted, SubagentHover,
    SubagentOpen, ReasoningPopover, ChangesPopover, LongMessage, OpenLink>;

// The message of that name with that body; nothing for an unknown name or a body that changes nothing.
std::optional<Message> read(QStringView name, const QJsonValue &body);

// A boolean as is, "true" or "1" as true and other strings false, a number by being non-zero.
std::optional<bool> readBoolean(const QJsonValue &body);

} // namespace PageMessages

Q_DECLARE_METATYPE(SubagentHoverPayload)
Q_DECLARE_METATYPE(RunPillPayload)
