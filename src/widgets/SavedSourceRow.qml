import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orv.Core

// One saved source as the login screen and Settings list it: its icon, name and, for a locked entry,
// why it is locked; a delete button that always asks first; and, on the login screen, the row
// itself connects (`connectable`) and a locked entry opens a password row (`unlocking`).
// Keys: Select on the row activates it; Right reaches the delete button and Left comes back; the
// question that the delete button opens starts on "Cancel", so a second Select never deletes, and
// Left and Right move between its two buttons, Escape closes it. The owner walks Up and Down over
// the items this row names (`focusItems`).
Item {
    id: row

    // The list's opaque id of the entry.
    property string sourceId
    required property string name
    required property bool locked
    // The login screen: the row is focusable and activates; Settings lists rows to delete only.
    property bool connectable: false
    // A connect is running: the row does not react (delete still does).
    property bool busy: false
    // The password row of a locked entry is open.
    property bool unlocking: false

    readonly property bool confirming: _confirming
    property bool _confirming: false

    readonly property Item deleteButton: deleteSaved
    readonly property Item unlockField: unlockPassword
    readonly property Item unlockButton: unlockConnect
    readonly property Item confirmButton: confirmDelete
    readonly property Item cancelButton: cancelDelete
    // The row's focusable items in drawing order; hidden and disabled ones are the owner's to skip.
    readonly property var focusItems: connectable ? [row, unlockPassword, unlockConnect, cancelDelete, confirmDelete] : [deleteSaved, cancelDelete, confirmDelete]

    // Select on the row (or a tap): connect, or open the password row of a locked entry.
    signal activated
    // The user confirmed the deletion.
    signal deleteConfirmed
    // The password typed for a locked entry.
    signal unlockRequested(string password)
    // An item of the row took the focus by a key: the owner scrolls it into view.
    signal focusMoved(Item item)

    function _focus(item) {
        item.forceActiveFocus(Qt.TabFocusReason);
        row.focusMoved(item);
    }
    function askToDelete() {
        _confirming = true;
        _focus(cancelDelete);
    }
    function cancelDeleting() {
        const hadFocus = cancelDelete.activeFocus || confirmDelete.activeFocus;
        _confirming = false;
        if (hadFocus)
            _focus(deleteSaved);
    }
    // The focus goes back to the delete button first: until the list drops the row, that is where
    // it is, and the owner hands it on from there.
    function _confirmDeleting() {
        cancelDeleting();
        row.deleteConfirmed();
    }

    implicitHeight: card.implicitHeight
    activeFocusOnTab: connectable
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: locked ? lockedReason.text : ""
    Accessible.onPressAction: if (connectable)
        row.activated()

    // The password row closes (unlocked, or another entry chosen): the focus goes back to the row.
    onUnlockingChanged: if (!unlocking && (unlockPassword.activeFocus || unlockConnect.activeFocus))
        _focus(row)

    // Keys reach this handler from the items inside too; only the row's own focus counts here.
    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Escape && row._confirming) {
            event.accepted = true;
            row.cancelDeleting();
            return;
        }
        if (!row.activeFocus)
            return;
        if (event.key === Qt.Key_Right) {
            event.accepted = true;
            row._focus(deleteSaved);
        } else if (FocusStyle.isActivateKey(event.key)) {
            event.accepted = true;
            if (!event.isAutoRepeat && !row.busy)
                row.activated();
        }
    }

    // A small text button of the row: Select, Enter and Return press it (not on key repeats).
    component RowButton: ToolButton {
        id: button
        property string name
        property string iconName
        property color tint: "#EF5350"
        property string label: ""
        Accessible.role: Accessible.Button
        Accessible.name: name
        contentItem: Row {
            spacing: 6
            MaterialIcon {
                visible: button.iconName.length > 0
                name: button.iconName
                size: 22
                color: button.tint
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: button.label.length > 0
                text: button.label
                color: button.tint
                font.pixelSize: 14
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: button.pressed ? "#33EF5350" : "transparent"
        }
        Keys.onPressed: function (event) {
            if (!FocusStyle.isActivateKey(event.key))
                return;
            event.accepted = true;
            if (!event.isAutoRepeat)
                button.clicked();
        }
        FocusRing {
            shown: button.activeFocus
            radius: 20
            outset: 2
        }
    }

    GlassCard {
        id: card
        width: parent.width
        leftPadding: 14
        rightPadding: 6
        topPadding: 6
        bottomPadding: 6
        interactive: row.connectable && !row.busy
        // The row itself is the focus target; the card only takes taps.
        activeFocusOnTab: false
        onTap: row.activated()
        ColumnLayout {
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                MaterialIcon {
                    name: row.locked ? "lock" : "dns"
                    size: 22
                    color: row.locked ? "#FFB74D" : "#3B82F6"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "sourceName"
                        Layout.fillWidth: true
                        text: row.name
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                    Text {
                        id: lockedReason
                        objectName: "lockedLabel"
                        visible: row.locked
                        Layout.fillWidth: true
                        text: "The keyring could not open this entry; type the password again"
                        color: "#FFB74D"
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
                RowButton {
                    id: deleteSaved
                    objectName: "deleteSaved"
                    visible: !row._confirming
                    name: "Delete " + row.name
                    iconName: "delete_outline"
                    onClicked: row.askToDelete()
                    Keys.onLeftPressed: if (row.connectable)
                        row._focus(row)
                }
            }
            // The question before a deletion; Cancel is where the focus lands.
            RowLayout {
                objectName: "deleteQuestion"
                visible: row._confirming
                Layout.fillWidth: true
                Layout.rightMargin: 8
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: "Delete " + row.name + " and its password?"
                    textFormat: Text.PlainText
                    color: "#EF9A9A"
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                RowButton {
                    id: cancelDelete
                    objectName: "cancelDelete"
                    name: "Keep " + row.name
                    label: "Cancel"
                    tint: "#BDBDBD"
                    onClicked: row.cancelDeleting()
                    Keys.onRightPressed: row._focus(confirmDelete)
                }
                RowButton {
                    id: confirmDelete
                    objectName: "confirmDelete"
                    name: "Delete " + row.name + " now"
                    label: "Delete"
                    iconName: "delete_outline"
                    onClicked: row._confirmDeleting()
                    Keys.onLeftPressed: row._focus(cancelDelete)
                }
            }
            // A locked entry's password could not be opened here: type it again.
            RowLayout {
                visible: row.unlocking
                Layout.fillWidth: true
                Layout.rightMargin: 8
                Layout.bottomMargin: 6
                spacing: 8
                ThemedTextField {
                    id: unlockPassword
                    objectName: "unlockPassword"
                    Layout.fillWidth: true
                    label: "Password"
                    leadingIcon: "lock"
                    echoMode: TextInput.Password
                    // Taken here, so the row around does not also take the key as its own Select.
                    Keys.onPressed: function (event) {
                        if (!FocusStyle.isActivateKey(event.key))
                            return;
                        event.accepted = true;
                        if (!event.isAutoRepeat)
                            row.unlockRequested(text);
                    }
                }
                RaisedButton {
                    id: unlockConnect
                    objectName: "unlockConnect"
                    text: "Connect"
                    Accessible.name: "Connect to " + row.name
                    enabled: !row.busy
                    onClicked: row.unlockRequested(unlockPassword.text)
                }
            }
        }
    }
    FocusRing {
        shown: row.activeFocus
    }
}
