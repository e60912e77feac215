import QtQuick
import Corvane.Ui.RichContent

// Claude's mark as a square single-colour icon in `color`.
ModelProviderIconView {
    provider: "claude"
}
