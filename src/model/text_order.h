#pragma once

#include <QString>

// The two orders of texts that collections are sorted by. Each tells whether its first argument
// comes before its second; apply it with a stable sort. Pure; callable from any thread.

// Code-point order of the canonically composed (NFC) texts; case-sensitive, locale-free.
bool textPrecedes(const QString &a, const QString &b);
// The user's locale, case ignored: texts that differ only in case compare equal.
bool localizedCaseInsensitivePrecedes(const QString &a, const QString &b);
// The order file browsers give names: the user's locale, case ignored, and a number inside a text
// compared by its value ("Proj 2" before "Proj 10").
bool localizedStandardPrecedes(const QString &a, const QString &b);
