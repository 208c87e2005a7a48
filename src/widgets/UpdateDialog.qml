import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Orv.Core

// The update prompt (in Portuguese). `info` holds hasUpdate, forceUpdate, latestVersion,
// updateMessage and downloadUrl. A forced update cannot be closed: no later button, a tap
// outside and the back keys are refused. The update button takes the focus when the prompt opens;
// Up and Down move between the two buttons, Return, Enter and Select press them, and Escape, Back
// and BackSpace close a prompt that may be closed. The focus goes back where it was on closing.
Popup {
    id: dialog

    property var info: ({})
    readonly property bool forced: !!(info && info.forceUpdate)
    readonly property string currentVersion: AppShell.version
    readonly property string defaultMessage: "Uma nova versão está disponível. Atualize para ter acesso às últimas funcionalidades e melhorias."

    function show(updateInfo) {
        info = updateInfo;
        open();
    }

    function _openDownloadUrl() {
        const url = info && info.downloadUrl ? String(info.downloadUrl) : "";
        if (url.length === 0) {
            snack.show("URL de download não configurado");
            return;
        }
        AppShell.openExternalUrl(url);
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: forced ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    anchors.centerIn: parent
    width: parent ? Math.min(400, parent.width - 48) : 400
    padding: 0

    // The item that had the focus before the prompt opened gets it back when it closes.
    property Item _focusBefore: null
    onAboutToShow: _focusBefore = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onOpened: updateButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        if (_focusBefore)
            _focusBefore.forceActiveFocus(Qt.OtherFocusReason);
        _focusBefore = null;
    }

    // CloseOnEscape covers Escape and the back key of a remote; BackSpace goes back as they do.
    // A forced prompt has none of them.
    Overlay.modal: Rectangle {
        color: "#8A000000"
    }

    background: Item {
        RectangularGlow {
            anchors.fill: card
            glowRadius: 30
            spread: 0.1
            color: "#1E3B82F6"
            cornerRadius: 20 + glowRadius
        }
        Rectangle {
            id: cardShape
            anchors.fill: parent
            radius: 20
            visible: false
        }
        LinearGradient {
            id: card
            anchors.fill: parent
            source: cardShape
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "#F00F172A"
                }
                GradientStop {
                    position: 1
                    color: "#E61E293B"
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: "transparent"
            border.color: "#19FFFFFF"
            border.width: 1
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        Keys.onPressed: function (event) {
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                event.accepted = true;
                const target = event.key === Qt.Key_Up ? updateButton : laterButton;
                if (target.visible)
                    target.forceActiveFocus(Qt.TabFocusReason);
            } else if (event.key === Qt.Key_Backspace) {
                event.accepted = true;
                if (!dialog.forced)
                    dialog.close();
            }
        }

        Item {
            Layout.preferredHeight: 24
        }

        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: 64
            RectangularGlow {
                anchors.fill: badge
                glowRadius: 20
                spread: 0.1
                color: "#503B82F6"
                cornerRadius: 32 + glowRadius
            }
            Rectangle {
                id: badge
                anchors.fill: parent
                radius: 32
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: "#3B82F6"
                    }
                    GradientStop {
                        position: 1
                        color: "#1D4ED8"
                    }
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "system_update"
                    size: 32
                    color: "white"
                }
            }
        }

        Item {
            Layout.preferredHeight: 20
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Atualização Disponível"
            color: "white"
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Item {
            Layout.preferredHeight: 8
        }
        Text {
            objectName: "versionLine"
            Layout.alignment: Qt.AlignHCenter
            text: "v" + dialog.currentVersion + " → v" + (dialog.info ? dialog.info.latestVersion : "")
            textFormat: Text.PlainText
            font.family: "monospace"
            font.pixelSize: 14
            color: "#C83B82F6"
        }
        Item {
            Layout.preferredHeight: 16
        }
        Text {
            objectName: "message"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: dialog.info && dialog.info.updateMessage ? dialog.info.updateMessage : dialog.defaultMessage
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 14
            lineHeight: 1.5
            color: "#B4FFFFFF"
        }

        Item {
            Layout.preferredHeight: 12
            visible: dialog.forced
        }
        Rectangle {
            objectName: "forcedBadge"
            visible: dialog.forced
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: forcedText.implicitWidth + 24
            implicitHeight: forcedText.implicitHeight + 12
            radius: 8
            color: "#1EEF4444"
            border.color: "#3CEF4444"
            border.width: 1
            Text {
                id: forcedText
                anchors.centerIn: parent
                text: "Atualização obrigatória"
                color: "#EF4444"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }

        Item {
            Layout.preferredHeight: 24
        }
        DialogButton {
            id: updateButton
            objectName: "updateButton"
            Accessible.name: "Atualizar Agora"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            topPadding: 14
            bottomPadding: 14
            focus: true
            contentItem: Item {
                implicitHeight: updateRow.implicitHeight
                Row {
                    id: updateRow
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon {
                        name: "download"
                        size: 20
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Atualizar Agora"
                        color: "white"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                }
            }
            background: Rectangle {
                radius: 12
                color: "#3B82F6"
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: "white"
                    opacity: updateButton.down ? 0.16 : (updateButton.hovered ? 0.06 : 0)
                }
            }
            onClicked: dialog._openDownloadUrl()
        }

        Item {
            Layout.preferredHeight: 12
            visible: !dialog.forced
        }
        DialogButton {
            id: laterButton
            objectName: "laterButton"
            Accessible.name: "Mais Tarde"
            visible: !dialog.forced
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            topPadding: 12
            bottomPadding: 12
            flat: true
            contentItem: Text {
                text: "Mais Tarde"
                color: "#8AFFFFFF"
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle {
                radius: 12
                color: "white"
                opacity: laterButton.down ? 0.08 : (laterButton.hovered ? 0.04 : 0)
            }
            onClicked: dialog.close()
        }
        Item {
            Layout.preferredHeight: 24
        }
    }

    SnackBar {
        id: snack
    }

    // A button of the prompt: Return, Enter and Select press it (not on key repeats) and the
    // focused one shows the shared ring.
    component DialogButton: Button {
        id: button
        Accessible.role: Accessible.Button
        Keys.onPressed: function (event) {
            if (!FocusStyle.isActivateKey(event.key))
                return;
            event.accepted = true;
            if (!event.isAutoRepeat)
                button.clicked();
        }
        FocusRing {
            shown: button.activeFocus
        }
    }
}
