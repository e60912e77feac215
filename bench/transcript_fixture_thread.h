#pragma once

#include "model/chat_message.h"

#include <QList>
#include <QString>

// A thread of the shape the agents write, for the page's benchmark and pictures: turns of a user
// request, an agent run with its log and edited files, and a markdown answer with a list, a table and
// code. Deterministic.
namespace FixtureThread {

// `count` messages (about a third runs), oldest first; the newest is an assistant answer.
QList<ChatMessage> messages(int count);

} // namespace FixtureThread
