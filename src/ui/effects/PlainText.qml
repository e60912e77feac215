import QtQuick

// Text from outside (titles, folder and file names, model and account names, skill texts, tool
// output, error messages, anything read from disk, a CLI or the network), drawn as the characters it
// holds: never read as markup, so a name like "<img src=...>" neither fetches nor lays out anything.
// Views show any text that is not their own literal through it; rich text comes only from the
// markdown views, whose pipeline escapes. Assistive technology reads the same characters.
Text {
    id: root

    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
