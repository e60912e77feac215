#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// The key a conversation's composer state (its draft, steer queue, Gauntlet flag, terminal) is kept
// under, which is also the render id of a conversation that has none of its own: "thread:<id>" for a
// thread, "draft:<UUID>" for a new chat's composing context (the UUID as UuidText writes it). Pure;
// any thread.
namespace ContextKey {

QString ofThread(const QString &threadID);
QString ofDraft(const QUuid &composingContextID);
// The same for a composing context id already written as text.
QString ofDraft(QStringView composingContextIDText);

// The thread id of a "thread:<id>" key; absent for any other key and for an empty id.
std::optional<QString> threadID(QStringView key);
// The composing context of a "draft:<UUID>" key; absent for any other key and for text that is no
// UUID.
std::optional<QUuid> composingContextID(QStringView key);

} // namespace ContextKey
