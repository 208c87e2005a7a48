import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

ApplicationWindow {
    id: window

    title: "Orv Player"
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    color: AppTheme.dark.pageBackground
    font.family: "DejaVu Sans"

    // Every Basic control underneath takes the theme's colours.
    palette.window: AppTheme.dark.pageBackground
    palette.windowText: "white"
    palette.base: AppTheme.dark.surface
    palette.alternateBase: AppTheme.dark.background
    palette.text: "white"
    palette.button: AppTheme.dark.buttonBackground
    palette.buttonText: "white"
    palette.brightText: "white"
    palette.highlight: AppTheme.dark.secondary
    palette.highlightedText: "white"
    palette.placeholderText: AppTheme.dark.inputHint
    palette.dark: AppTheme.dark.secondary
    palette.mid: "#33FFFFFF"
    palette.light: "#1AFFFFFF"
    palette.shadow: "black"
    palette.toolTipBase: AppTheme.dark.surface
    palette.toolTipText: "white"

    Shortcut {
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: window.visibility = window.visibility === Window.FullScreen ? Window.Windowed : Window.FullScreen
    }

    PlayerApp {
        anchors.fill: parent
        focus: true
    }

    StoreMessages {
    }
}
