#pragma once

#include <QString>

#include <optional>

// What a skill's agents/openai.yaml says of it in its "interface:" block. Each field is absent or
// non-empty.
struct SkillInterfaceMetadata {
    std::optional<QString> displayName; // display_name
    std::optional<QString> shortDescription; // short_description
    std::optional<QString> iconSmallPath; // icon_small
    std::optional<QString> iconLargePath; // icon_large

    bool operator==(const SkillInterfaceMetadata &) const = default;

    // The large icon's path, else the small one's.
    std::optional<QString> preferredIconPath() const { return iconLargePath ? iconLargePath : iconSmallPath; }

    // Reads the flat keys of the "interface:" block; not a YAML parser. The block runs from a line
    // "interface:" to the first line that is not indented (blank and comment lines aside). Values
    // lose one pair of surrounding quotes; a later key replaces an earlier one.
    static SkillInterfaceMetadata parse(const QString &yaml);
};
