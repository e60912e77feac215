#pragma once

#include <QString>
#include <QUuid>

// The text of an id as the stored files and the records carry it: upper-case hexadecimal digits in
// the usual 8-4-4-4-12 groups, without braces ("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"). Pure; any
// thread.
namespace UuidText {

QString text(const QUuid &id);

// The text of a new random id.
QString random();

} // namespace UuidText
