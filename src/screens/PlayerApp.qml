import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The application root: a navigation stack whose first page is the root switch. The switch
// shows the login screen until the connection holds both a server and a panel client, then the
// home screen; each switch builds the new screen afresh.
Item {
    id: app

    readonly property bool connected: ServerProvider.isConnected
    readonly property alias stack: stack

    onConnectedChanged: AppNavigator.popToRoot()

    // Whether the focused item is `item` or inside it (a page need not be a focus scope).
    function _holdsFocus(item) {
        for (let focused = Window.activeFocusItem; focused; focused = focused.parent)
            if (focused === item)
                return true;
        return false;
    }

    StackView {
        id: stack
        objectName: "appStack"
        anchors.fill: parent
        focus: true
        initialItem: rootSwitch

        Component.onCompleted: AppNavigator.stack = stack
        Component.onDestruction: if (AppNavigator.stack === stack)
            AppNavigator.stack = null

        // A page that replaced the focused one would be left without the focus when the old one
        // goes: once the change has settled, the focus left with the stack goes to the page shown.
        // Focus the page already gave one of its items (the player's Retry) stays there.
        onBusyChanged: if (!busy && activeFocus && currentItem && !app._holdsFocus(currentItem))
            currentItem.forceActiveFocus()

        Keys.onPressed: function (event) {
            // A text field keeps BackSpace for itself; everywhere else it goes back as Escape does.
            if ((event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.key === Qt.Key_Backspace) && stack.depth > 1) {
                stack.pop();
                event.accepted = true;
            }
        }
    }

    Component {
        id: rootSwitch
        FocusScope {
            Loader {
                id: screen
                objectName: "rootScreen"
                anchors.fill: parent
                focus: true
                sourceComponent: app.connected ? homeScreen : loginScreen
                // A loader is a focus scope: the screen it builds must ask for the focus inside it.
                onLoaded: item.focus = true
            }
        }
    }

    Component {
        id: loginScreen
        LoginScreen {
        }
    }
    Component {
        id: homeScreen
        HomeScreen {
        }
    }
}
