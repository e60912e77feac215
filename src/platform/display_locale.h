#pragma once

#include <QLocale>

// The locale the window writes its numbers, money and dates in. It is the session's, except for
// the POSIX locale ("C", "C.UTF-8", "POSIX": what a fresh session has before the user chooses a
// language), which has no currency, writes times with seconds and puts a currency symbol after the
// amount: there the window writes them as its own English texts read, in US English ("$0.00",
// "Dec 16, 3:52 AM").
namespace DisplayLocale {

QLocale forSession(const QLocale &session);

// Makes forSession(QLocale::system()) the default of every QLocale() of the process. Call it once,
// after the application object exists and before any window.
void install();

} // namespace DisplayLocale
