import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    id: window

    width: 1200
    height: 800
    minimumWidth: 640
    minimumHeight: 420
    visible: true
    title: "Corvane"
    color: "#1c1c1e"
}
