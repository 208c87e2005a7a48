import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orv
import Orv.Core
import Orv.Widgets

// The first screen: pick a configured portal and sign in, or tap a saved server.
// Keys: Up and Down step through every actionable item top to bottom (Retry, the portals, the two
// fields, Connect, the saved servers); Right on a saved server reaches its delete button, which
// asks before it deletes; Return, Enter and Select activate. The first saved server, or else the
// username field, starts focused.
FocusScope {
    id: screen
    // A Loader or a page stack that shows the screen hands its focus on to it.
    focus: true

    property int selectedPortal: 0
    // The saved entry whose password is being typed again (a locked entry); empty when none.
    property string unlockingId: ""

    readonly property bool configLoading: ConfigProvider.isLoading
    readonly property string configError: ConfigProvider.error
    readonly property var portals: ConfigProvider.activePortals
    readonly property bool connecting: ServerProvider.isLoading
    readonly property string connectionError: ServerProvider.error
    readonly property string untrustedCertificate: {
        const fingerprint = ServerProvider.untrustedCertificate;
        return fingerprint ? String(fingerprint) : "";
    }
    // The form's rules (which portal, when Connect may be pressed, what it sends, what a saved
    // source does when chosen) are C++'s.
    LoginForm {
        id: form
        portals: screen.portals
        selectedPortal: screen.selectedPortal
        connecting: screen.connecting
        configLoading: screen.configLoading
    }
    readonly property bool canConnect: form.canConnect
    readonly property int chosenPortal: form.chosenPortal

    function _connect() {
        const request = form.connectRequest(usernameField.text, passwordField.text);
        if (request.address === undefined) // qmllint disable type
            return;
        ServerProvider.connect(request.address, request.username, request.password, request.portalName);
    }

    // The list follows the store by itself (SavedServers reads it again after every change).
    function _connectSaved(id, locked) {
        const choice = form.savedChoice(locked);
        if (choice === LoginForm.AskPassword)
            unlockingId = id;
        else if (choice === LoginForm.ConnectSaved)
            SavedServers.reconnect(id);
    }

    function _unlockSaved(id, password) {
        if (!form.mayUnlock(password))
            return;
        SavedServers.unlock(id, password);
        unlockingId = "";
    }

    function _deleteSaved(id) {
        SavedServers.removeServer(id);
    }

    // The items Up and Down step through, in the order they are drawn; hidden and disabled ones
    // are passed over.
    function _focusOrder() {
        const order = [retryButton];
        for (let i = 0; i < portalSelector.count; ++i)
            order.push(portalSelector.rowAt(i));
        order.push(usernameField, passwordField, trustCertificateButton, connectButton);
        for (let i = 0; i < savedRepeater.count; ++i) {
            const row = savedRepeater.itemAt(i);
            if (row)
                for (const item of row.focusItems)
                    order.push(item);
        }
        return FocusWalk.usable(order);
    }
    // A saved server's delete button counts as its row.
    function _rowHoldsFocus(item) {
        return !!item.deleteButton && item.deleteButton.activeFocus;
    }
    function _focus(item) {
        FocusWalk.focus(flick, item, 16, 0);
    }
    function _step(delta) {
        const order = _focusOrder();
        if (FocusWalk.focusedIndex(order, _rowHoldsFocus) < 0)
            _focusFirst();
        else
            _focus(FocusWalk.neighbour(order, delta, _rowHoldsFocus));
    }
    function _focusFirst() {
        if (!visible)
            return;
        const saved = savedRepeater.count > 0 ? savedRepeater.itemAt(0) : null;
        _focus(saved && saved.visible ? saved : usernameField);
    }
    // Scrolls the page so that `item` is wholly in view.
    function _reveal(item) {
        FocusWalk.reveal(flick, item, 16, 0);
    }
    // An item that is hidden keeps the focus unless it is handed on: to `next`, or the first item.
    function _leaveHidden(item, next) {
        if (!item.visible && item.activeFocus)
            Later.call(function () {
                    if (next && next.visible)
                        screen._focus(next);
                    else
                        screen._focusFirst();
                });
    }

    Keys.onUpPressed: _step(-1)
    Keys.onDownPressed: _step(1)

    Component.onCompleted: Later.call(_focusFirst)
    // The saved list may arrive after the screen opened: it takes the focus then, unless the user
    // has begun typing or moved on.
    Connections {
        target: SavedServers
        function onCountChanged() {
            if (SavedServers.count > 0 && usernameField.activeFocus && usernameField.text.length === 0 && passwordField.text.length === 0)
                Later.call(screen._focusFirst);
        }
    }
    // A button that is turned off while a connect runs (Connect, Trust) loses the focus; it comes
    // back to the same place when the attempt ends. A deleted saved server hands it to the first
    // item.
    property Item _lastFocused: null
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            const item = screen.Window.activeFocusItem;
            if (item === screen)
                Later.call(screen._recoverFocus);
            else if (item && screen.activeFocus)
                screen._lastFocused = item;
        }
    }
    onConnectingChanged: if (!connecting)
        Later.call(_recoverFocus)
    function _recoverFocus() {
        if (connecting || !visible || Window.activeFocusItem !== screen)
            return;
        const last = _lastFocused;
        if (last && last.visible && last.enabled)
            _focus(last);
        else
            _focusFirst();
    }

    GlassScaffold {
        anchors.fill: parent
        extendBodyBehindAppBar: false

        body: Flickable {
            id: flick
            objectName: "loginFlick"
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            ColumnLayout {
                id: column
                width: Math.min(440, flick.width - 48)
                x: (flick.width - width) / 2
                y: 24
                spacing: 0

                Item {
                    Layout.preferredHeight: 24
                }

                // Brand block.
                GlassContainer {
                    Layout.alignment: Qt.AlignHCenter
                    borderRadius: 20
                    padding: 16
                    Item {
                        implicitWidth: 48
                        implicitHeight: 48
                        Text {
                            anchors.centerIn: parent
                            text: "Orv"
                            color: "white"
                            font.pixelSize: 28
                            font.weight: Font.Bold
                        }
                    }
                }
                Item {
                    Layout.preferredHeight: 16
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Orv Player"
                    color: "white"
                    font.pixelSize: 24
                    font.weight: Font.Bold
                }
                Item {
                    Layout.preferredHeight: 6
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Connect to your IPTV server"
                    color: "#9E9E9E"
                    font.pixelSize: 14
                }
                Item {
                    Layout.preferredHeight: 32
                }

                // Configuration state.
                Row {
                    objectName: "configLoading"
                    visible: screen.configLoading
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 16
                    spacing: 8
                    ProgressCircle {
                        size: 14
                        lineWidth: 2
                        color: "#9E9E9E"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Loading configuration..."
                        color: "#9E9E9E"
                        font.pixelSize: 12
                    }
                }
                Rectangle {
                    objectName: "configErrorBox"
                    visible: !screen.configLoading && screen.configError.length > 0
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    implicitHeight: configErrorRow.implicitHeight + 24
                    radius: 12
                    color: "#1AFF9800"
                    border.color: "#66FF9800"
                    border.width: 1
                    RowLayout {
                        id: configErrorRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        MaterialIcon {
                            name: "warning_amber"
                            size: 20
                            color: "#FFB74D"
                            Layout.alignment: Qt.AlignTop
                        }
                        Text {
                            objectName: "configErrorText"
                            Layout.fillWidth: true
                            text: "Failed to load config: " + screen.configError
                            textFormat: Text.PlainText
                            color: "#FFCC80"
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                        Text {
                            id: retryButton
                            objectName: "configRetry"
                            text: "Retry"
                            color: "#FFB74D"
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            Accessible.name: text
                            Accessible.onPressAction: ConfigProvider.loadConfig()
                            onVisibleChanged: screen._leaveHidden(retryButton, usernameField)
                            Keys.onPressed: function (event) {
                                if (!FocusStyle.isActivateKey(event.key))
                                    return;
                                event.accepted = true;
                                if (!event.isAutoRepeat)
                                    ConfigProvider.loadConfig();
                            }
                            FocusRing {
                                shown: retryButton.activeFocus
                                radius: 6
                                outset: 6
                            }
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -8
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ConfigProvider.loadConfig()
                            }
                        }
                    }
                }

                // Portal selector, only with two or more portals.
                PortalSelector {
                    id: portalSelector
                    objectName: "portalSelector"
                    visible: screen.portals.length > 1
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    labels: screen.portals.length > 1 ? screen.portals.map((portal, index) => form.portalLabel(portal, index)) : []
                    chosen: screen.chosenPortal
                    onPicked: index => screen.selectedPortal = index
                }

                ThemedTextField {
                    id: usernameField
                    objectName: "usernameField"
                    Layout.fillWidth: true
                    label: "Username"
                    leadingIcon: "person"
                    focus: true
                    KeyNavigation.tab: passwordField
                    onAccepted: screen._focus(passwordField)
                    Keys.onPressed: function (event) {
                        if (event.key === Qt.Key_Select) {
                            event.accepted = true;
                            screen._focus(passwordField);
                        }
                    }
                }
                Item {
                    Layout.preferredHeight: 16
                }
                ThemedTextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    label: "Password"
                    leadingIcon: "lock"
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    onAccepted: if (screen.canConnect)
                        screen._connect()
                    Keys.onPressed: function (event) {
                        if (event.key === Qt.Key_Select) {
                            event.accepted = true;
                            if (!event.isAutoRepeat && screen.canConnect)
                                screen._connect();
                        }
                    }
                }
                Item {
                    Layout.preferredHeight: 16
                }

                Rectangle {
                    objectName: "connectionErrorBox"
                    visible: screen.connectionError.length > 0
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    implicitHeight: connectionErrorRow.implicitHeight + 24
                    radius: 12
                    color: "#1AF44336"
                    border.color: "#66F44336"
                    border.width: 1
                    RowLayout {
                        id: connectionErrorRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        MaterialIcon {
                            name: "error_outline"
                            size: 20
                            color: "#EF5350"
                            Layout.alignment: Qt.AlignTop
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                objectName: "connectionErrorText"
                                Layout.fillWidth: true
                                text: screen.connectionError
                                textFormat: Text.PlainText
                                color: "#EF9A9A"
                                font.pixelSize: 13
                                wrapMode: Text.Wrap
                            }
                            // A panel whose certificate no authority vouches for: the user may trust
                            // exactly this certificate after comparing its fingerprint.
                            Text {
                                objectName: "certificateFingerprint"
                                visible: screen.untrustedCertificate.length > 0
                                Layout.fillWidth: true
                                text: "SHA-256 fingerprint:\n" + screen.untrustedCertificate
                                textFormat: Text.PlainText
                                color: "#EF9A9A"
                                font.pixelSize: 12
                                font.family: "monospace"
                                wrapMode: Text.WrapAnywhere
                            }
                            RaisedButton {
                                id: trustCertificateButton
                                objectName: "trustCertificateButton"
                                onVisibleChanged: screen._leaveHidden(trustCertificateButton, connectButton)
                                visible: screen.untrustedCertificate.length > 0
                                Layout.fillWidth: true
                                text: "Trust this panel's certificate"
                                enabled: !screen.connecting
                                onClicked: ServerProvider.trustCertificate()
                            }
                        }
                    }
                }

                RaisedButton {
                    id: connectButton
                    objectName: "connectButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 50
                    topPadding: 0
                    bottomPadding: 0
                    text: "Connect"
                    busy: screen.connecting
                    enabled: screen.canConnect
                    onClicked: screen._connect()
                }

                ColumnLayout {
                    objectName: "savedServersSection"
                    visible: SavedServers.count > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 32
                    spacing: 8
                    Text {
                        text: "Saved Servers"
                        color: "#BDBDBD"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Repeater {
                        id: savedRepeater
                        model: SavedServers
                        delegate: SavedSourceRow {
                            id: savedRow
                            required property int index
                            required property string serverId
                            objectName: "savedServer" + index
                            Layout.fillWidth: true
                            sourceId: serverId
                            connectable: true
                            busy: screen.connecting
                            unlocking: screen.unlockingId === serverId && locked
                            onActivated: {
                                screen._connectSaved(serverId, locked);
                                if (locked)
                                    Later.call(function () {
                                            screen._focus(savedRow.unlockField);
                                        });
                            }
                            onUnlockRequested: function (password) {
                                screen._unlockSaved(serverId, password);
                            }
                            onDeleteConfirmed: screen._deleteSaved(serverId)
                            onFocusMoved: function (item) {
                                screen._reveal(item);
                            }
                        }
                    }
                }
            }
        }
    }
}
