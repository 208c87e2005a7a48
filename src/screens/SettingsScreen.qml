import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orv
import Orv.Core
import Orv.Widgets

// The last home tab: the active account, the disconnect button, the saved servers, the guide, what the
// application starts with, and "About".
// Keys: Up and Down step through the buttons top to bottom (Disconnect, each saved server's delete
// button and the question it opens, Update guide, the two "Start with" choices); Return, Enter and
// Select press them. The page's first button takes the focus when the page gets it.
FocusScope {
    id: page
    // The Loader of the tab hands its focus on to the page, and the page to its first button.
    focus: true

    readonly property bool connected: ServerProvider.isConnected
    readonly property var account: ServerProvider.userInfo || ({})

    // The saved servers come from SavedServers, which follows the store by itself: a server saved
    // by the login that opened this page is listed at once.
    function _deleteServer(id) {
        SavedServers.removeServer(id);
    }
    function _text(value) {
        return value === undefined || value === null ? "" : String(value);
    }
    function _disconnect() {
        Providers.disconnect();
    }

    // The buttons Up and Down step through, in the order they are drawn.
    function _focusOrder() {
        const order = [disconnectButton];
        for (let i = 0; i < serverRepeater.count; ++i) {
            const row = serverRepeater.itemAt(i);
            if (row)
                for (const item of row.focusItems)
                    order.push(item);
        }
        order.push(updateGuideButton, startWithLogin, startWithLastSource);
        return FocusWalk.usable(order);
    }
    // Position in that order of the button last focused, for handing the focus on when it goes.
    property int _lastIndex: 0
    function _focus(item) {
        FocusWalk.focus(flick, item, 16, page.bottomInset);
    }
    // Moves the focus `delta` buttons on; false when there is none that way (the key then goes
    // on to the page's holder, which may have more beyond the page, such as the bottom bar).
    function _step(delta) {
        const order = _focusOrder();
        if (order.length === 0)
            return false;
        if (FocusWalk.focusedIndex(order) < 0) {
            _focus(order[Math.min(_lastIndex, order.length - 1)]);
            return true;
        }
        const next = FocusWalk.neighbour(order, delta);
        _focus(next);
        return next !== null;
    }
    // Scrolls so that `item` is in view between the top bar and the bottom of the page.
    function _reveal(item) {
        FocusWalk.reveal(flick, item, 16, page.bottomInset);
    }
    // Room kept free at the bottom for the floating bottom bar of narrow windows.
    readonly property real bottomInset: 88

    Keys.onUpPressed: function (event) {
        event.accepted = _step(-1);
    }
    Keys.onDownPressed: function (event) {
        event.accepted = _step(1);
    }
    // A button that goes away with the focus (a deleted server, the disconnect button of a closed
    // connection) hands it on to the nearest one left.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const item = page.Window.activeFocusItem;
            if (item === page) {
                Later.call(page._recover);
                return;
            }
            const at = page._focusOrder().indexOf(item);
            if (at >= 0)
                page._lastIndex = at;
        }
    }
    function _recover() {
        if (page.visible && page.Window.activeFocusItem === page)
            page._step(0);
    }

    component SectionTitle: Text {
        color: "#BDBDBD"
        font.pixelSize: 13
        font.weight: Font.DemiBold
        bottomPadding: 10
        textFormat: Text.PlainText
    }
    // A button of this page: Return, Enter and Select press it (not on key repeats), the focused
    // one shows the shared ring, and a screen reader names it by `name`.
    component PageButton: Button {
        id: button
        property string name
        property real ringRadius: 12
        Accessible.role: Accessible.Button
        Accessible.name: name
        Keys.onPressed: function (event) {
            if (!FocusStyle.isActivateKey(event.key))
                return;
            event.accepted = true;
            if (!event.isAutoRepeat && button.enabled)
                button.clicked();
        }
        FocusRing {
            shown: button.activeFocus
            radius: button.ringRadius
        }
    }
    // One choice of "Start with": a radio button that wears the page's ring; its texts wrap in a
    // narrow window.
    component StartChoiceButton: PageButton {
        id: choice
        property string description
        Layout.fillWidth: true
        Accessible.role: Accessible.RadioButton
        Accessible.checked: checked
        Accessible.description: description
        checkable: false
        topPadding: 12
        bottomPadding: 12
        leftPadding: 14
        rightPadding: 14
        contentItem: RowLayout {
            spacing: 12
            MaterialIcon {
                Layout.alignment: Qt.AlignVCenter
                name: choice.checked ? "radio_button_checked" : "radio_button_unchecked"
                size: 22
                color: choice.checked ? "#3B82F6" : "#9E9E9E"
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: choice.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "white"
                    font.pixelSize: 15
                }
                Text {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: choice.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#9E9E9E"
                    font.pixelSize: 13
                }
            }
        }
        background: Rectangle {
            radius: 12
            color: choice.down ? "#263B82F6" : (choice.hovered ? "#123B82F6" : "#0DFFFFFF")
            border.color: choice.checked ? "#3B82F6" : "#33FFFFFF"
            border.width: 1
        }
    }
    // A label and its value; a value too long for a narrow window wraps onto more lines rather
    // than losing its beginning.
    component InfoRow: RowLayout {
        id: info
        property string label
        property string value
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 12
        Text {
            Layout.alignment: Qt.AlignTop
            text: info.label
            textFormat: Text.PlainText
            color: "#9E9E9E"
            font.pixelSize: 13
        }
        Text {
            objectName: "infoValue"
            Layout.fillWidth: true
            text: info.value
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
        }
    }

    GlassAppBar {
        id: appBar
        objectName: "settingsAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 1
        title: "Settings"
        showBack: false
        opaque: true
    }

    Flickable {
        id: flick
        anchors.fill: parent
        topMargin: appBar.height
        contentWidth: width
        contentHeight: column.implicitHeight + 32 + 88
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 0

            // Active connection.
            ColumnLayout {
                objectName: "activeConnection"
                visible: page.connected
                Layout.fillWidth: true
                spacing: 0
                SectionTitle {
                    text: "Active Connection"
                }
                GlassContainer {
                    Layout.fillWidth: true
                    borderRadius: 16
                    padding: 16
                    bottomMargin: 16
                    ColumnLayout {
                        width: parent ? parent.width : 0
                        spacing: 0
                        InfoRow {
                            label: "Username"
                            value: page._text(page.account.username)
                        }
                        InfoRow {
                            label: "Status"
                            value: page._text(page.account.status)
                        }
                        InfoRow {
                            label: "Expires"
                            value: page._text(page.account.expiryDisplay)
                        }
                        InfoRow {
                            label: "Active Connections"
                            value: page._text(page.account.activeCons)
                        }
                        InfoRow {
                            label: "Max Connections"
                            value: page._text(page.account.maxConnections)
                        }
                    }
                }
                PageButton {
                    id: disconnectButton
                    objectName: "disconnectButton"
                    name: "Disconnect"
                    focus: true
                    Layout.fillWidth: true
                    topPadding: 14
                    bottomPadding: 14
                    contentItem: Item {
                        implicitHeight: disconnectRow.implicitHeight
                        Row {
                            id: disconnectRow
                            anchors.centerIn: parent
                            spacing: 8
                            MaterialIcon {
                                name: "logout"
                                size: 20
                                color: "#F44336"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Disconnect"
                                color: "#F44336"
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    background: Rectangle {
                        radius: 12
                        color: disconnectButton.down ? "#26F44336" : (disconnectButton.hovered ? "#12F44336" : "transparent")
                        border.color: "#F44336"
                        border.width: 1
                    }
                    onClicked: page._disconnect()
                }
            }

            // Saved servers.
            ColumnLayout {
                objectName: "savedServersSection"
                visible: SavedServers.count > 0
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 0
                SectionTitle {
                    text: "Saved Servers"
                }
                Repeater {
                    id: serverRepeater
                    model: SavedServers
                    delegate: SavedSourceRow {
                        required property int index
                        required property string serverId
                        objectName: "savedServer" + index
                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        sourceId: serverId
                        onDeleteConfirmed: page._deleteServer(serverId)
                        onFocusMoved: function (item) {
                            page._reveal(item);
                        }
                    }
                }
            }

            // The full guide: when it was stored, an update on demand and how it goes.
            ColumnLayout {
                objectName: "guideSection"
                visible: page.connected
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 0
                SectionTitle {
                    text: "Guide"
                }
                GlassContainer {
                    Layout.fillWidth: true
                    borderRadius: 16
                    padding: 16
                    bottomMargin: 16
                    ColumnLayout {
                        width: parent ? parent.width : 0
                        spacing: 0
                        InfoRow {
                            objectName: "guideStored"
                            label: "Stored"
                            value: GuideProvider.storedAt > 0 ? Qt.formatDateTime(new Date(GuideProvider.storedAt * 1000), "d MMM yyyy HH:mm") + " · " + GuideProvider.programmeCount + " programmes" : "No guide stored yet"
                        }
                        Text {
                            objectName: "guideSyncStatus"
                            Layout.fillWidth: true
                            Layout.topMargin: 6
                            visible: text !== ""
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: GuideProvider.syncing ? "#9E9E9E" : "#FF9800"
                            text: GuideProvider.status
                        }
                    }
                }
                PageButton {
                    id: updateGuideButton
                    objectName: "updateGuideButton"
                    name: "Update guide"
                    Layout.fillWidth: true
                    topPadding: 14
                    bottomPadding: 14
                    // Never turned off while the guide updates: a turned-off button would lose
                    // the focus to its neighbour (a delete button), and a second Select would land
                    // there. A press while updating does nothing.
                    readonly property bool updating: GuideProvider.syncing
                    Accessible.description: updating ? "Updating" : ""
                    contentItem: Text {
                        horizontalAlignment: Text.AlignHCenter
                        text: "Update guide"
                        textFormat: Text.PlainText
                        color: updateGuideButton.updating ? "#757575" : "#3B82F6"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    background: Rectangle {
                        radius: 12
                        color: !updateGuideButton.updating && updateGuideButton.down ? "#263B82F6" : (!updateGuideButton.updating && updateGuideButton.hovered ? "#123B82F6" : "transparent")
                        border.color: updateGuideButton.updating ? "#757575" : "#3B82F6"
                        border.width: 1
                    }
                    onClicked: if (!updating)
                        GuideProvider.syncNow(ServerProvider.api)
                }
            }

            // What the application opens when it starts.
            ColumnLayout {
                objectName: "startWithSection"
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 8
                SectionTitle {
                    text: "Start with"
                    bottomPadding: 2
                }
                StartChoiceButton {
                    id: startWithLogin
                    objectName: "startWithLogin"
                    name: "Login screen"
                    checked: !StartChoice.lastSource
                    onClicked: StartChoice.lastSource = false
                }
                StartChoiceButton {
                    id: startWithLastSource
                    objectName: "startWithLastSource"
                    name: "Last used source"
                    description: "Opens at once when its password is at hand"
                    checked: StartChoice.lastSource
                    onClicked: StartChoice.lastSource = true
                }
            }

            // About.
            SectionTitle {
                text: "About"
                Layout.topMargin: 24
            }
            GlassContainer {
                Layout.fillWidth: true
                borderRadius: 16
                padding: 16
                ColumnLayout {
                    width: parent ? parent.width : 0
                    spacing: 0
                    InfoRow {
                        label: "App"
                        value: "Orv Player"
                    }
                    InfoRow {
                        label: "Version"
                        value: AppShell.version
                    }
                }
            }
        }
    }
}
