import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// A field for a secret (an API key, a token): it shows one bullet per character while the secret
// stays in `secret`, so that neither the screen nor the accessibility tree (which reads a field's
// text) ever holds it. The owner gives the secret (`secret`, usually bound to its draft) and hears
// each edit (`secretEdited`); clear() empties the field. Its name for a screen reader is its
// placeholder; it is a password field to assistive technology.
TextField {
    id: root

    property string secret
    // The secret the bullets shown stand for.
    property string shownSecret

    signal secretEdited(string secret)

    function show(value: string) {
        root.shownSecret = value;
        root.text = SecretFieldText.masked(value);
    }

    // Empties the field, as if the user had.
    function clear() {
        root.show("");
        root.secretEdited("");
    }

    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    Accessible.name: placeholderText
    // A password field to assistive technology ("password text"); what it masks is the bullets
    // already, drawn as they are.
    echoMode: TextInput.Password
    passwordCharacter: "\u2022"
    Component.onCompleted: root.show(root.secret)
    onSecretChanged: {
        if (root.secret !== root.shownSecret)
            root.show(root.secret);
    }
    onTextEdited: {
        const cursor = root.cursorPosition;
        const edited = SecretFieldText.applied(root.shownSecret, root.text, cursor);
        root.show(edited);
        root.cursorPosition = cursor;
        root.secretEdited(edited);
    }
}
