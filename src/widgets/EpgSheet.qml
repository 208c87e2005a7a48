import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Orv.Core

// The programme guide of one channel, as a modal sheet rising from the bottom. It opens at 0.6 of
// the window's height and is dragged by its top between 0.3 and 0.85; tapping outside, dragging it
// down or the back keys close it. It shows what the guide holder has for the channel and follows
// it as fuller guides arrive. On an archived channel past programmes replay through `catchupHandler`.
Popup {
    id: sheet

    // {streamId, name, tvArchive}
    property var channel: ({})
    property var catchupHandler: null
    property real fraction: 0.6
    property var _programs: null

    readonly property bool hasArchive: !!channel.tvArchive
    readonly property real windowHeight: parent ? parent.height : 0

    // Opens the sheet for a channel; `catchup` (a function taking the programme) only for archived channels.
    function show(ch, catchup) {
        channel = ch;
        catchupHandler = catchup || null;
        fraction = 0.6;
        if (_programs)
            _programs.destroy();
        _programs = EpgProvider.programsModel(ch.streamId);
        _userMoved = false;
        open();
        _focusNow();
    }

    readonly property var metrics: Responsive.of(width)
    // Until the user moves, the focus follows the programme on now as fuller guides arrive.
    property bool _userMoved: false
    function _focusNow() {
        if (_userMoved || !_programs || _programs.count === 0)
            return;
        let index = 0;
        for (let i = 0; i < _programs.count; ++i) {
            const row = _programs.get(i);
            if (row.isNow || !row.isPast) {
                index = i;
                break;
            }
        }
        programList.currentIndex = index;
        programList.positionViewAtIndex(index, ListView.Center);
    }
    Connections {
        target: sheet._programs
        function onCountChanged() {
            sheet._focusNow();
        }
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    // Takes the keys while open, so that Escape and Back close the sheet and not the page under it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    x: 0
    width: parent ? parent.width : 0
    height: windowHeight * fraction
    // 0 when risen, 1 when below the window. The transitions move this, never `y` itself: an
    // animation that wrote `y` would end its binding, and the next opening would rise to where the
    // last closing left it, below the window.
    property real _lowered: 0
    y: windowHeight - height * (1 - _lowered)
    onClosed: {
        if (_programs) {
            _programs.destroy();
            _programs = null;
        }
    }

    enter: Transition {
        NumberAnimation {
            property: "_lowered"
            from: 1
            to: 0
            duration: 200
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "_lowered"
            from: 0
            to: 1
            duration: 160
        }
    }

    Overlay.modal: Rectangle {
        color: "#8A000000"
    }

    background: Item {
        // Top corners rounded, bottom corners square.
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: "#FF101520"
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: "#FF101520"
        }
    }

    contentItem: FocusScope {
        objectName: "epgSheetContent"
        focus: true
        Keys.onPressed: function (event) {
            if (event.key === Qt.Key_Back || event.key === Qt.Key_Backspace) {
                sheet.close();
                event.accepted = true;
            }
        }

        Column {
            id: top
            width: parent.width

            // The handle and header are the drag area that resizes or dismisses the sheet.
            Item {
                width: parent.width
                height: 20
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    width: 40
                    height: 4
                    radius: 2
                    color: "#3DFFFFFF"
                }
            }
            Item {
                width: parent.width
                height: header.implicitHeight + 16
                Row {
                    id: header
                    x: 16
                    y: 8
                    width: parent.width - 32
                    spacing: 0
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "tv"
                        size: 20
                        color: "#2196F3"
                    }
                    Item {
                        width: 10
                        height: 1
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: header.width - 30 - (catchupBadge.visible ? catchupBadge.width : 0)
                        text: sheet.channel.name || ""
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 16 * sheet.metrics.textScale
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Rectangle {
                        id: catchupBadge
                        objectName: "catchupBadge"
                        visible: sheet.hasArchive
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 12
                        height: badgeText.implicitHeight + 4
                        radius: 4
                        color: "#28FF9800"
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: "CATCH-UP"
                            color: "#FF9800"
                            font.pixelSize: 9 * sheet.metrics.textScale
                            font.weight: Font.Bold
                        }
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: "#1AFFFFFF"
            }
        }

        DragHandler {
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            property real startFraction: 0.6
            onActiveChanged: {
                if (active) {
                    startFraction = sheet.fraction;
                } else if (sheet.fraction < 0.3 + 0.05) {
                    sheet.close();
                }
            }
            onTranslationChanged: {
                if (!active || sheet.windowHeight <= 0)
                    return;
                const wanted = startFraction - translation.y / sheet.windowHeight;
                // Below the lower bound the sheet is on its way out; above the upper it stops.
                sheet.fraction = Math.max(0.25, Math.min(0.85, wanted));
            }
            // Only the top part (handle and header) drags.
            enabled: true
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            acceptedDevices: PointerDevice.AllDevices
            margin: 0
            dragThreshold: 4
            parent: top
        }

        Item {
            id: body
            anchors.top: top.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            readonly property int programCount: sheet._programs ? sheet._programs.count : 0
            readonly property bool loading: {
                EpgProvider.revision;
                return EpgProvider.isLoading(sheet.channel.streamId || 0);
            }

            ProgressCircle {
                anchors.centerIn: parent
                visible: body.loading && body.programCount === 0
                size: 36
                color: "#2196F3"
            }
            Text {
                anchors.centerIn: parent
                visible: !body.loading && body.programCount === 0
                text: "No EPG data available"
                color: "#9E9E9E"
                font.pixelSize: 14 * sheet.metrics.textScale
            }
            ListView {
                id: programList
                objectName: "programList"
                anchors.fill: parent
                visible: body.programCount > 0
                focus: true
                keyNavigationEnabled: true
                highlightMoveDuration: 120
                clip: true
                model: sheet._programs
                Keys.onPressed: function (event) {
                    if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                        sheet._userMoved = true;
                }
                topMargin: 4
                bottomMargin: 4
                boundsBehavior: Flickable.StopAtBounds
                delegate: ProgramTile {
                    required property int index
                    objectName: "programRow" + index
                    required property string title
                    required property string description
                    required property var start
                    required property var end
                    required property bool isNow
                    required property bool isPast
                    required property real progress
                    width: ListView.view.width
                    focus: ListView.isCurrentItem
                    program: ({
                            "title": title,
                            "description": description,
                            "start": start,
                            "end": end,
                            "isNow": isNow,
                            "isPast": isPast,
                            "progress": progress
                        })
                    hasArchive: sheet.hasArchive
                    hasCatchup: sheet.catchupHandler !== null
                    onCatchup: function (p) {
                        if (sheet.catchupHandler)
                            sheet.catchupHandler(p);
                    }
                }
            }
        }
    }
}
