pragma Singleton
import QtQuick

// The one theme of the application: dark, blue accents, under the glass components. The
// remote configuration's colours do not change it; they act only inside GlassScaffold.
QtObject {
    readonly property ThemeValues dark: ThemeValues {
    }

    // A named type, so that the QML tools know every value the screens read.
    component ThemeValues: QtObject {
        readonly property bool isDark: true
        readonly property color pageBackground: "#0A0E14"
        readonly property color primary: "#1E40AF"
        readonly property color secondary: "#3B82F6"
        readonly property color surface: "#161B22"
        readonly property color background: "#121212"
        readonly property color error: "#CF6679"
        readonly property color textOnPrimary: "black"
        readonly property color textOnSecondary: "black"
        readonly property color textOnError: "black"
        readonly property color textOnSurface: "white"
        readonly property color textOnBackground: "white"

        readonly property color appBarBackground: "transparent"
        readonly property color appBarForeground: "white"
        readonly property real appBarTitleSize: 20

        readonly property color cardFill: "#1AFFFFFF"
        readonly property color cardOutline: "#33FFFFFF"
        readonly property real cardOutlineWidth: 0.5
        readonly property real cardRadius: 12

        readonly property color navBackground: "transparent"
        readonly property color navSelected: "#3B82F6"
        readonly property color navUnselected: "#9E9E9E"

        readonly property color inputFill: "#15FFFFFF"
        readonly property color inputBorder: "#33FFFFFF"
        readonly property color inputFocusedBorder: "#3B82F6"
        readonly property real inputRadius: 12
        readonly property color inputLabel: "#9E9E9E"
        readonly property color inputHint: "#757575"

        readonly property color buttonBackground: "#1E40AF"
        readonly property color buttonForeground: "white"
        readonly property real buttonHorizontalPadding: 24
        readonly property real buttonVerticalPadding: 14
        readonly property real buttonRadius: 12
        readonly property real buttonTextSize: 16

        // Selection and focus everywhere.
        readonly property color focus: "#3B82F6"
        readonly property color white54: "#8AFFFFFF"
        readonly property color grey: "#9E9E9E"

        readonly property string iconFont: "Material Icons"
        readonly property int themeAnimationMs: 200
    }
}
