import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The full guide as a grid: live channels as rows against a time axis in 30-minute steps, with a
// line at the present moment. Only the rows on screen exist, and each row reads from the stored
// guide only the programmes of the time window shown. Where the focus goes (GuideCursor): from
// programme to programme, Left/Right in time, Up/Down across channels keeping the time, Page keys
// by a screen; the day bar above the grid jumps days. Select plays a programme now on, replays a
// past one of an archived channel and shows the details of any other.
FocusScope {
    id: page
    objectName: "guideScreen"

    property string categoryId: ""
    property string categoryName: ""
    // Opened from the player: the row of the channel playing takes the focus first.
    property real focusStreamId: -1

    readonly property var metrics: Responsive.of(Window.width)
    readonly property real textScale: metrics.textScale
    readonly property bool narrow: width < 600
    readonly property real channelWidth: narrow ? 96 : 240
    readonly property real slotWidth: narrow ? 110 : 200 // pixels per 30 minutes
    readonly property real rowHeight: narrow ? 56 : 68
    readonly property real perSecond: slotWidth / 1800
    // Title, status and day bar on one line only where they all fit.
    readonly property bool oneLineHeader: width >= 1600
    // A programme search hit on now whose channel the filters hid: played once every channel shows.
    property var pendingHit: null
    // Raised when the stored guide changes, so the rows read their programmes again.
    property int revision: 0

    function goBack() {
        AppNavigator.pop();
    }

    function activate() {
        const row = guideCursor.row;
        if (row < 0 || guideCursor.focusStart < 0)
            return;
        const channel = guideRows.channel(row);
        const api = ServerProvider.api;
        switch (guideRows.selectAction(row, guideCursor.focusStart, guideCursor.focusStop, Math.floor(Date.now() / 1000))) {
        case GuideGridModel.Play:
            actions.playChannelIn(api, guideRows, channel.streamId, ConfigProvider.liveStreamExtension || "ts");
            break;
        case GuideGridModel.Replay:
            actions.replay(api, channel.streamId, channel.name, {
                    "title": guideCursor.focusProgramme.title,
                    "description": guideCursor.focusProgramme.description,
                    "start": new Date(guideCursor.focusStart * 1000),
                    "end": new Date(guideCursor.focusStop * 1000)
                });
            break;
        default:
            details.show(channel.name, guideCursor.focusProgramme);
        }
    }

    Component.onCompleted: {
        guideRows.load(ServerProvider.api, categoryId);
        if (ServerProvider.api)
            LiveProvider.loadCategories(ServerProvider.api);
        grid.forceActiveFocus();
    }
    function _chooseCategory(id, name) {
        categoryId = id;
        categoryName = name;
        grid.currentIndex = -1;
        guideCursor.clear();
        guideRows.load(ServerProvider.api, id);
        grid.forceActiveFocus();
    }
    Component.onDestruction: actions.shown = false
    StackView.onRemoved: actions.shown = false

    GuideGridModel {
        id: guideRows
        guide: GuideProvider
        favourites: FavoritesProvider
        onProgrammesChanged: {
            page.revision++;
            guideCursor.refresh();
        }
        onCountChanged: if (count > 0 && guideCursor.row < 0)
            guideCursor.focusRowCentred(Math.max(0, rowOf(page.focusStreamId)))
        onLoadingChanged: if (!loading && page.pendingHit)
            page._playPending()
    }
    GuideCursor {
        id: guideCursor
        rows: guideRows
        viewSpan: (grid.width - page.channelWidth) / page.perSecond
        rowsPerScreen: Math.floor(grid.height / page.rowHeight)
        onRowFocused: function (row, centre) {
            grid.currentIndex = row;
            grid.positionViewAtIndex(row, centre ? ListView.Center : ListView.Contain);
        }
    }
    ProgrammeSearch {
        id: programmeSearch
        guide: GuideProvider
        rows: guideRows
    }
    // A programme found by the search: the grid moves to it and acts on it as Select there would.
    // One on a channel the filters hide plays once every channel shows, if it is on now; any
    // other can only show its details.
    function _openFound(found) {
        finder.close();
        if (found.row < 0) {
            const now = Math.floor(Date.now() / 1000);
            if (found.start <= now && now < found.stop && (page.categoryId !== "" || guideRows.favouritesOnly)) {
                page.pendingHit = found;
                guideRows.favouritesOnly = false;
                _chooseCategory("", "");
            } else {
                details.show(found.channelName, found);
            }
            return;
        }
        grid.forceActiveFocus();
        guideCursor.focusProgrammeAt(found.row, found.start);
        activate();
    }
    function _playPending() {
        const found = page.pendingHit;
        page.pendingHit = null;
        const row = guideRows.rowOfGuideKey(found.channelKey);
        if (row < 0) {
            details.show(found.channelName, found);
            return;
        }
        grid.forceActiveFocus();
        guideCursor.focusProgrammeAt(row, found.start);
        activate();
    }
    PageActions {
        id: actions
        onPlayerRequested: function (args) {
            AppNavigator.pushPlayer(args, guideCursor.followPlayer);
        }
    }
    Timer {
        interval: 30000
        running: true
        repeat: true
        onTriggered: guideCursor.now = Math.floor(Date.now() / 1000)
    }

    Rectangle {
        anchors.fill: parent
        color: "#0B0F1A"
    }

    // Back, title, guide status and the day bar.
    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.oneLineHeader ? 60 : 60 + dayBar.height + 8
        z: 2

        ToolButton {
            id: back
            objectName: "guideBack"
            x: 8
            y: 10
            width: 40
            height: 40
            focusPolicy: Qt.NoFocus
            contentItem: MaterialIcon {
                name: "arrow_back"
                size: 24
                color: "white"
            }
            background: Rectangle {
                radius: 20
                color: back.pressed ? "#33FFFFFF" : (back.hovered ? "#1AFFFFFF" : "transparent")
            }
            onClicked: page.goBack()
            Accessible.name: "Back"
        }
        Text {
            id: title
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.verticalCenter: back.verticalCenter
            text: "Guide"
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Text {
            id: status
            objectName: "guideStatus"
            anchors.left: title.right
            anchors.leftMargin: 16
            anchors.baseline: title.baseline
            width: page.oneLineHeader ? 360 : page.width - x - 16
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: 12 * page.textScale
            color: GuideProvider.syncing ? "#9E9E9E" : "#FF9800"
            text: GuideProvider.status !== "" ? GuideProvider.status : guideRows.loading ? "Loading channels…" : ""
        }
        GuideDayBar {
            id: dayBar
            cursor: guideCursor
            favouritesOnly: guideRows.favouritesOnly
            categoryName: page.categoryId !== "" ? page.categoryName : ""
            compact: page.narrow
            textScale: page.textScale
            anchors.left: page.oneLineHeader ? status.right : parent.left
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.top: page.oneLineHeader ? parent.top : back.bottom
            anchors.topMargin: page.oneLineHeader ? 12 : 8
            onLeave: grid.forceActiveFocus()
            onPicked: function (position) {
                switch (guideCursor.pickDayBar(position)) {
                case GuideCursor.ToggleFavourites:
                    guideRows.favouritesOnly = !guideRows.favouritesOnly;
                    break;
                case GuideCursor.ChooseCategory:
                    categories.open();
                    break;
                case GuideCursor.SearchProgrammes:
                    finder.open();
                    break;
                default:
                    grid.forceActiveFocus();
                }
            }
        }
    }

    // The time axis.
    Item {
        id: axis
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 28
        clip: true
        Repeater {
            model: Math.ceil(guideCursor.viewSpan / 1800) + 1
            delegate: Text {
                required property int index
                readonly property real time: guideCursor.viewStart + index * 1800
                x: page.channelWidth + index * page.slotWidth + 6
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                color: "#BDBDBD"
                font.pixelSize: 12 * page.textScale
                text: guideCursor.clockText(time)
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#20FFFFFF"
        }
    }

    ListView {
        id: grid
        objectName: "guideGrid"
        // A screen reader hears the focused programme: its channel, title and times.
        Accessible.role: Accessible.Table
        Accessible.name: (currentItem ? currentItem.name + ", " : "") + (guideCursor.focusStart >= 0 ? (guideCursor.focusProgramme.title || "") + ", " + guideCursor.timeRange(guideCursor.focusStart, guideCursor.focusStop) : "") // qmllint disable type
        Accessible.focusable: true
        Accessible.focused: activeFocus
        anchors.top: axis.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.narrow ? 0 : 8
        clip: true
        model: guideRows
        currentIndex: -1
        keyNavigationEnabled: false
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0

        Keys.onPressed: function (event) {
            switch (event.key) {
            case Qt.Key_Left:
                guideCursor.step(-1);
                break;
            case Qt.Key_Right:
                guideCursor.step(1);
                break;
            case Qt.Key_Up:
                if (guideCursor.row <= 0)
                    dayBar.forceActiveFocus();
                else
                    guideCursor.moveRows(-1);
                break;
            case Qt.Key_Down:
                guideCursor.moveRows(1);
                break;
            case Qt.Key_PageUp:
                guideCursor.pageRows(-1);
                break;
            case Qt.Key_PageDown:
                guideCursor.pageRows(1);
                break;
            case Qt.Key_Select:
            case Qt.Key_Enter:
            case Qt.Key_Return:
                if (!event.isAutoRepeat)
                    page.activate();
                break;
            default:
                return;
            }
            event.accepted = true;
        }

        delegate: GuideRow {
            id: row
            width: grid.width
            height: page.rowHeight
            cursor: guideCursor
            rows: guideRows
            gridFocused: grid.activeFocus
            narrow: page.narrow
            channelWidth: page.channelWidth
            perSecond: page.perSecond
            textScale: page.textScale
            revision: page.revision
            onProgrammeClicked: function (programme) {
                grid.forceActiveFocus();
                guideCursor.focusProgrammeOf(row.index, programme);
                page.activate();
            }
        }

        // The present moment across every row.
        Rectangle {
            objectName: "guideNowLine"
            readonly property real offset: (guideCursor.now - guideCursor.viewStart) * page.perSecond
            visible: grid.count > 0 && offset >= 0 && offset <= grid.width - page.channelWidth
            x: page.channelWidth + offset - 1
            y: 0
            z: 10
            width: 2
            height: grid.height
            color: "#F44336"
        }
    }

    // Favourites chosen without any favourite channel: how to add one.
    Text {
        objectName: "guideNoFavourites"
        anchors.centerIn: grid
        width: Math.min(grid.width - 48, 560)
        visible: guideRows.favouritesOnly && guideRows.count === 0 && !guideRows.loading
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: "#BDBDBD"
        font.pixelSize: 16 * page.textScale
        text: "No favourite channels yet. Add one in Live TV with the heart on a channel, or its F key."
    }

    // The channels could not be loaded (the panel is down, say): the message and Retry, focused.
    ErrorBanner {
        objectName: "guideError"
        anchors.fill: grid
        visible: guideRows.error !== "" && !guideRows.loading && guideRows.count === 0
        message: guideRows.error
        onVisibleChanged: visible ? forceActiveFocus() : grid.forceActiveFocus()
        onRetry: guideRows.load(ServerProvider.api, page.categoryId)
    }

    GuideCategoryPopup {
        id: categories
        onChosen: function (categoryId, categoryName) {
            page._chooseCategory(categoryId, categoryName);
        }
    }
    GuideSearchPopup {
        id: finder
        cursor: guideCursor
        search: programmeSearch
        textScale: page.textScale
        onClosed: if (!grid.activeFocus)
            grid.forceActiveFocus()
        onHitChosen: function (hit) {
            page._openFound(hit);
        }
    }
    GuideDetailsPopup {
        id: details
        cursor: guideCursor
        textScale: page.textScale
        onClosed: grid.forceActiveFocus()
    }
}
