#pragma once

#include <QList>
#include <QString>

#include <optional>

// The texts and option lists of the settings screen, as plain functions.
namespace SettingsScreenTexts {

// The presets of the sidebar's two limits: days of activity, and main threads (0: no limit).
inline const QList<int> agePresetDays{ 0, 3, 7, 10, 14, 30, 60, 90, 180, 365 };
inline const QList<int> countPresets{ 0, 100, 150, 200, 250, 300, 500, 1000 };

// The entries of a limit's menu: the presets and the current value (a negative one counts as 0),
// each once, those above 0 ascending and then 0, so the current value is always listed.
QList<int> threadVisibilityOptions(const QList<int> &presets, int current);

// "All history" for 0, else "Last N days".
QString ageText(int days);
// "No limit" for 0, else the bare number.
QString countText(int count);

// The volume in whole percent, halves away from zero: 0.005 reads "1%".
QString volumeText(double volume);

// "<version> (<build>)"; a missing or blank version reads "0.0", a missing or blank build "0".
QString appVersionText(const std::optional<QString> &version, const std::optional<QString> &build);

// The starfield row's detail for a stored intensity (any unknown text reads as the classic one).
QString starfieldDetail(const QString &storedIntensity);

// The glass switch: on exactly for the stored "moreOpaque"; switching writes "moreOpaque" or "standard".
bool isMoreOpaqueGlass(const QString &storedAmount);
QString glassAmountFor(bool moreOpaque);

// Whether a typed key may be sent: more than white space and line breaks.
bool canConnectKey(const QString &draft);

} // namespace SettingsScreenTexts
