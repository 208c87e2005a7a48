import QtQuick
import QtQuick.Controls.Basic
import Orv

// The full guide as a grid: live channels as rows against a time axis in 30-minute steps, with a
// line at the present moment. Only the rows on screen exist, and each row reads from the stored
// guide only the programmes of the time window shown. The focus moves from programme to
// programme: Left/Right in time, Up/Down across channels keeping the time, Page keys by a screen;
// the day bar above the grid jumps days. Select plays a programme now on, replays a past one of
// an archived channel and shows the details of any other.
FocusScope {
    id: page
    objectName: "guideScreen"

    property string categoryId: ""
    property string categoryName: ""
    // Opened from the player: the row of the channel playing takes the focus first, and a back
    // key opens the player again with these properties instead of going further back.
    property real focusStreamId: -1
    property var returnPlayer: null

    readonly property var metrics: Responsive.of(Window.width)
    readonly property bool narrow: width < 600
    readonly property real channelWidth: narrow ? 96 : 240
    readonly property real slotWidth: narrow ? 110 : 200 // pixels per 30 minutes
    readonly property real rowHeight: narrow ? 56 : 68
    readonly property real perSecond: slotWidth / 1800
    readonly property int slotSeconds: 1800

    property real now: Math.floor(Date.now() / 1000)
    // The axis start, always on a 30-minute boundary; shared by every row.
    property real viewStart: slotStart(now) - slotSeconds
    readonly property real viewSpan: Math.max(slotSeconds, (grid.width - channelWidth) / perSecond)
    readonly property real viewEnd: viewStart + viewSpan
    readonly property int rowsPerScreen: Math.max(1, Math.floor(grid.height / rowHeight))

    // The focused programme (start < 0: none) and the moment the focus keeps moving up and down.
    property real focusStart: -1
    property real focusStop: -1
    property var focusProgramme: ({})
    property real focusTime: now
    // Raised when the stored guide changes, so the rows read their programmes again.
    property int revision: 0

    // A narrower window keeps the focused programme in view.
    onViewSpanChanged: if (focusStart >= 0 && (focusStart >= viewEnd - slotSeconds / 2 || focusStop <= viewStart))
        viewStart = slotStart(focusStart)

    function slotStart(t) {
        return t - ((t % slotSeconds) + slotSeconds) % slotSeconds;
    }

    function _setFocus(p, keepTime) {
        if (p.start === undefined) {
            focusStart = -1;
            focusStop = -1;
            focusProgramme = ({});
            return;
        }
        focusStart = p.start;
        focusStop = p.stop;
        focusProgramme = p;
        // Keep the focused programme in view: a programme ending near the left edge or starting
        // near the right edge brings its start to the left edge.
        if (p.stop <= viewStart + slotSeconds / 2 || p.start >= viewEnd - slotSeconds / 2)
            viewStart = slotStart(p.start);
        if (!keepTime)
            focusTime = Math.max(p.start, viewStart);
    }
    function _focusRow(row, placement) {
        if (guideRows.count === 0)
            return;
        row = Math.max(0, Math.min(guideRows.count - 1, row));
        grid.currentIndex = row;
        grid.positionViewAtIndex(row, placement === undefined ? ListView.Contain : placement);
        _setFocus(guideRows.programmeAt(row, focusTime), true);
    }
    function _step(direction) {
        const row = grid.currentIndex;
        if (row < 0)
            return;
        const next = focusStart >= 0 ? guideRows.neighbour(row, focusStart, direction) : guideRows.programmeAt(row, direction > 0 ? viewEnd : viewStart);
        const found = next.start !== undefined; // qmllint disable type
        if (found) {
            _setFocus(next, false);
        } else {
            // Nothing further on this channel: the axis moves on by itself.
            viewStart += direction * slotSeconds;
            focusTime = Math.max(viewStart, Math.min(viewEnd - slotSeconds, focusTime + direction * slotSeconds));
        }
    }
    function jumpDays(days) {
        viewStart += days * 86400;
        focusTime += days * 86400;
        _focusRow(grid.currentIndex);
    }
    function dayStart(t) {
        const d = new Date(t * 1000);
        d.setHours(0, 0, 0, 0);
        return Math.floor(d.getTime() / 1000);
    }
    function formatTime(t) {
        return Qt.formatTime(new Date(t * 1000), "HH:mm");
    }

    function activate() {
        const row = grid.currentIndex;
        if (row < 0 || focusStart < 0)
            return;
        const channel = guideRows.channel(row);
        const api = ServerProvider.api;
        switch (guideRows.selectAction(row, focusStart, focusStop, Math.floor(Date.now() / 1000))) {
        case GuideGridModel.Play:
            actions.playChannelIn(api, guideRows, channel.streamId, ConfigProvider.liveStreamExtension || "ts");
            break;
        case GuideGridModel.Replay:
            actions.replay(api, channel.streamId, channel.name, {
                    "title": focusProgramme.title,
                    "description": focusProgramme.description,
                    "start": new Date(focusStart * 1000),
                    "end": new Date(focusStop * 1000)
                });
            break;
        default:
            details.show(channel.name, focusProgramme);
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
        focusStart = -1;
        guideRows.load(ServerProvider.api, id);
        grid.forceActiveFocus();
    }
    Keys.onPressed: function (event) {
        if (page.returnPlayer && (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.key === Qt.Key_Backspace)) {
            AppNavigator.stack.replace("PlayerScreen.qml", page.returnPlayer);
            event.accepted = true;
        }
    }
    Component.onDestruction: actions.shown = false
    StackView.onRemoved: actions.shown = false

    GuideGridModel {
        id: guideRows
        guide: GuideProvider
        favourites: FavoritesProvider
        onProgrammesChanged: {
            page.revision++;
            if (page.focusStart < 0 && grid.currentIndex >= 0)
                page._focusRow(grid.currentIndex);
        }
        onCountChanged: if (count > 0 && grid.currentIndex < 0)
            page._focusRow(Math.max(0, rowOf(page.focusStreamId)), ListView.Center)
    }
    ProgrammeSearch {
        id: programmeSearch
        guide: GuideProvider
        rows: guideRows
    }
    // A programme found by the search: the grid moves to it and acts on it as Select there would;
    // one on a channel the grid does not show can only show its details.
    function _openFound(found) {
        finder.close();
        if (found.row < 0) {
            details.show(found.channelName, found);
            return;
        }
        viewStart = slotStart(found.start);
        focusTime = found.start;
        grid.forceActiveFocus();
        _focusRow(found.row, ListView.Center);
        activate();
    }
    // The player changed channel: the grid moves to its row (the same channel may have several).
    function _followPlayer(index, streamId) {
        const row = index >= 0 && index < guideRows.count && Number(guideRows.channel(index).streamId) === Number(streamId) ? index : guideRows.rowOf(streamId); // qmllint disable type
        if (row >= 0)
            _focusRow(row, ListView.Contain);
    }
    PageActions {
        id: actions
        onPlayerRequested: function (args) {
            AppNavigator.pushPlayer(args, page._followPlayer);
        }
    }
    Timer {
        interval: 30000
        running: true
        repeat: true
        onTriggered: page.now = Math.floor(Date.now() / 1000)
    }

    Rectangle {
        anchors.fill: parent
        color: "#0B0F1A"
    }

    // Title, guide status and the day bar.
    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.narrow ? 92 : 60

        Text {
            id: title
            x: 16
            y: 12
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
            width: page.narrow ? page.width - x - 16 : 360
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: GuideProvider.syncing ? "#9E9E9E" : "#FF9800"
            text: GuideProvider.status !== "" ? GuideProvider.status : guideRows.loading ? "Loading channels…" : ""
        }
        ListView {
            id: dayBar
            objectName: "guideDays"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.top: page.narrow ? title.bottom : parent.top
            anchors.topMargin: page.narrow ? 10 : 12
            anchors.left: page.narrow ? parent.left : undefined
            anchors.leftMargin: 12
            width: page.narrow ? undefined : Math.min(contentWidth, page.width - status.x - status.width - 24)
            height: 36
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            // Yesterday, today and the six days after; then the two filters and the programme search.
            model: 11
            currentIndex: 1
            readonly property real today: page.dayStart(page.now)
            Accessible.role: Accessible.PageTabList
            Accessible.name: page._dayLabel(currentIndex)
            Accessible.focusable: true
            Accessible.focused: activeFocus
            Keys.onPressed: function (event) {
                if (event.key === Qt.Key_Down) {
                    grid.forceActiveFocus();
                    event.accepted = true;
                } else if (FocusStyle.isActivateKey(event.key)) {
                    page._pickDay(currentIndex);
                    event.accepted = true;
                }
            }
            delegate: Rectangle {
                required property int index
                readonly property real day: dayBar.today + (index - 1) * 86400
                readonly property bool shown: index < 8 ? page.dayStart(page.viewStart) === page.dayStart(day + 3600) : index === 8 ? guideRows.favouritesOnly : index === 9 ? page.categoryId !== "" : false
                readonly property bool focused: dayBar.activeFocus && dayBar.currentIndex === index
                width: label.implicitWidth + 24
                height: 36
                radius: 12
                color: shown ? "#201E40AF" : "transparent"
                border.color: shown ? "#401E40AF" : "#20FFFFFF"
                border.width: 1
                FocusRing {
                    shown: parent.focused
                    radius: 12
                    outset: 2
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    color: parent.shown || parent.focused ? "#3B82F6" : "#8AFFFFFF"
                    font.pixelSize: 13
                    font.weight: parent.shown ? Font.DemiBold : Font.Normal
                    text: page._dayLabel(index)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page._pickDay(index)
                }
            }
        }
    }
    function _dayLabel(index) {
        if (index === 0)
            return "Yesterday";
        if (index === 1)
            return "Today";
        if (index === 2)
            return "Tomorrow";
        if (index === 8)
            return "Favourites";
        if (index === 9)
            return page.categoryId !== "" ? page.categoryName : "All channels";
        if (index === 10)
            return "Search";
        return Qt.formatDate(new Date((dayBar.today + (index - 1) * 86400) * 1000), "ddd d MMM");
    }
    function _pickDay(index) {
        if (index === 8) {
            guideRows.favouritesOnly = !guideRows.favouritesOnly;
            return;
        }
        if (index === 9) {
            categories.open();
            return;
        }
        if (index === 10) {
            finder.open();
            return;
        }
        const target = dayBar.today + (index - 1) * 86400;
        jumpDays(Math.round((target - dayStart(viewStart)) / 86400));
        grid.forceActiveFocus();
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
            model: Math.ceil(page.viewSpan / page.slotSeconds) + 1
            delegate: Text {
                required property int index
                readonly property real time: page.viewStart + index * page.slotSeconds
                x: page.channelWidth + index * page.slotWidth + 6
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                color: "#BDBDBD"
                font.pixelSize: 12
                text: page.formatTime(time)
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
        Accessible.name: (currentItem ? currentItem.name + ", " : "") + (page.focusStart >= 0 ? (page.focusProgramme.title || "") + ", " + page.formatTime(page.focusStart) + " - " + page.formatTime(page.focusStop) : "") // qmllint disable type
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
                page._step(-1);
                break;
            case Qt.Key_Right:
                page._step(1);
                break;
            case Qt.Key_Up:
                if (currentIndex <= 0)
                    dayBar.forceActiveFocus();
                else
                    page._focusRow(currentIndex - 1);
                break;
            case Qt.Key_Down:
                page._focusRow(currentIndex + 1);
                break;
            case Qt.Key_PageUp:
                page._focusRow(currentIndex - page.rowsPerScreen);
                break;
            case Qt.Key_PageDown:
                page._focusRow(currentIndex + page.rowsPerScreen);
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

        delegate: Item {
            id: rowItem
            required property int index
            required property string name
            required property var number
            required property string logo
            required property bool inGuide
            width: grid.width
            height: page.rowHeight

            Rectangle {
                id: channelCell
                width: page.channelWidth - 4
                height: parent.height - 4
                x: 2
                y: 2
                radius: 8
                color: grid.currentIndex === rowItem.index ? "#201E40AF" : "#10FFFFFF"
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: page.narrow ? 0 : 34
                        visible: !page.narrow
                        textFormat: Text.PlainText
                        color: "#9E9E9E"
                        font.pixelSize: 12 * page.metrics.textScale
                        text: rowItem.number
                    }
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: page.narrow ? 28 : 40
                        height: width
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        sourceSize.width: 80
                        source: rowItem.logo
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - x
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: (page.narrow ? 11 : 14) * page.metrics.textScale
                        maximumLineCount: 2
                        // Whole words per line; a word too long for the column is cut with an
                        // ellipsis rather than broken in two.
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                        text: rowItem.name
                    }
                }
            }

            Item {
                id: lane
                x: page.channelWidth
                width: parent.width - x
                height: parent.height
                clip: true
                readonly property var programmes: {
                    page.revision;
                    return rowItem.inGuide ? guideRows.programmes(rowItem.index, page.viewStart, page.viewEnd) : [];
                }
                Text {
                    visible: !rowItem.inGuide
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    textFormat: Text.PlainText
                    color: "#757575"
                    font.pixelSize: 12
                    text: "No guide for this channel"
                }
                Repeater {
                    model: lane.programmes
                    delegate: Rectangle {
                        id: cell
                        required property var modelData
                        readonly property real from: Math.max(modelData.start, page.viewStart)
                        readonly property bool isNow: modelData.start <= page.now && page.now < modelData.stop
                        readonly property bool isPast: modelData.stop <= page.now
                        readonly property bool focused: grid.currentIndex === rowItem.index && modelData.start === page.focusStart
                        readonly property bool focusShown: focused && grid.activeFocus
                        objectName: focused ? "guideFocusedCell" : ""
                        x: (from - page.viewStart) * page.perSecond + 1
                        y: 2
                        width: Math.max(2, (modelData.stop - from) * page.perSecond - 2)
                        height: rowItem.height - 4
                        radius: 8
                        color: focused ? "#401E40AF" : isNow ? "#201E40AF" : "#0CFFFFFF"
                        border.color: isNow ? "#401E40AF" : "#14FFFFFF"
                        border.width: 0.5
                        FocusRing {
                            shown: cell.focusShown
                            radius: 8
                            outset: 2
                        }
                        Column {
                            x: 10
                            width: parent.width - 20
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                color: cell.isPast ? "#9E9E9E" : "white"
                                font.pixelSize: (page.narrow ? 12 : 14) * page.metrics.textScale
                                font.weight: cell.isNow ? Font.DemiBold : Font.Normal
                                text: cell.modelData.title
                            }
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                color: cell.isPast ? "#757575" : "#BDBDBD"
                                font.pixelSize: 11 * page.metrics.textScale
                                text: page.formatTime(cell.modelData.start) + " - " + page.formatTime(cell.modelData.stop)
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                grid.forceActiveFocus();
                                grid.currentIndex = rowItem.index;
                                page._setFocus(cell.modelData, false);
                                page.activate();
                            }
                        }
                    }
                }
            }
        }

        // The present moment across every row.
        Rectangle {
            objectName: "guideNowLine"
            readonly property real offset: (page.now - page.viewStart) * page.perSecond
            visible: grid.count > 0 && offset >= 0 && offset <= grid.width - page.channelWidth
            x: page.channelWidth + offset - 1
            y: 0
            z: 10
            width: 2
            height: grid.height
            color: "#F44336"
        }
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

    // The category filter: every live category, or all channels.
    Popup {
        id: categories
        objectName: "guideCategories"
        anchors.centerIn: parent
        width: Math.min(page.width - 32, 420)
        height: Math.min(page.height - 64, 520)
        modal: true
        focus: true
        padding: 8
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: categoryList.forceActiveFocus()
        background: Rectangle {
            color: "#F0101520"
            radius: 16
            border.color: "#20FFFFFF"
        }
        contentItem: ListView {
            id: categoryList
            clip: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            model: LiveProvider.categories.count + 1
            Accessible.role: Accessible.List
            Accessible.name: currentItem && currentItem.category ? currentItem.category.categoryName : "All channels" // qmllint disable type
            Accessible.focusable: true
            Accessible.focused: activeFocus
            Keys.onPressed: function (event) {
                if (FocusStyle.isActivateKey(event.key)) {
                    categoryList.currentItem.choose();
                    event.accepted = true;
                }
            }
            delegate: Rectangle {
                required property int index
                readonly property var category: index > 0 ? LiveProvider.categories.get(index - 1) : null
                readonly property bool focused: categoryList.activeFocus && categoryList.currentIndex === index
                function choose() {
                    categories.close();
                    page._chooseCategory(category ? category.categoryId : "", category ? category.categoryName : "");
                }
                width: categoryList.width
                height: 40
                radius: 10
                color: focused ? "#201E40AF" : "transparent"
                FocusRing {
                    shown: parent.focused
                    radius: 10
                    outset: 0
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    width: parent.width - 24
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                    text: parent.category ? parent.category.categoryName : "All channels"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: parent.choose()
                }
            }
        }
    }

    // Programme search: titles first, then descriptions, with channel, day and time.
    Popup {
        id: finder
        objectName: "guideSearch"
        anchors.centerIn: parent
        width: Math.min(page.width - 32, 560 * page.metrics.textScale)
        height: Math.min(page.height - 64, 600 * page.metrics.textScale)
        modal: true
        focus: true
        padding: 12
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: query.forceActiveFocus()
        onClosed: if (!grid.activeFocus)
            grid.forceActiveFocus()
        background: Rectangle {
            color: "#F0101520"
            radius: 16
            border.color: "#20FFFFFF"
        }
        Timer {
            id: typingPause
            interval: 300
            onTriggered: programmeSearch.search(query.text)
        }
        contentItem: Column {
            spacing: 8
            ThemedTextField {
                id: query
                objectName: "guideSearchField"
                width: parent.width
                label: "Search programmes"
                leadingIcon: "search"
                onTextEdited: typingPause.restart()
                Keys.onPressed: function (event) {
                    if (event.key === Qt.Key_Down && found.count > 0) {
                        found.currentIndex = 0;
                        found.forceActiveFocus();
                        event.accepted = true;
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        typingPause.stop();
                        programmeSearch.search(query.text);
                        event.accepted = true;
                    }
                }
            }
            Text {
                id: searchStatus
                width: parent.width
                visible: text !== ""
                textFormat: Text.PlainText
                color: "#9E9E9E"
                font.pixelSize: 13
                text: GuideProvider.storedAt <= 0 ? "No guide stored yet" : programmeSearch.busy ? "Searching…" : programmeSearch.text.trim() !== "" && found.count === 0 ? "No programmes found" : ""
            }
            ListView {
                id: found
                objectName: "guideSearchResults"
                width: parent.width
                height: finder.availableHeight - query.height - (searchStatus.visible ? searchStatus.height + 8 : 0) - 8
                clip: true
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                model: programmeSearch.results
                Accessible.role: Accessible.List
                Accessible.name: currentItem ? currentItem.spoken : "" // qmllint disable type
                Accessible.focusable: true
                Accessible.focused: activeFocus
                Keys.onPressed: function (event) {
                    if (event.key === Qt.Key_Up && currentIndex <= 0) {
                        query.forceActiveFocus();
                        event.accepted = true;
                    } else if (FocusStyle.isActivateKey(event.key) && currentIndex >= 0) {
                        page._openFound(programmeSearch.results[currentIndex]);
                        event.accepted = true;
                    }
                }
                delegate: Rectangle {
                    id: hit
                    required property int index
                    required property var modelData
                    readonly property bool focused: found.activeFocus && found.currentIndex === index
                    readonly property string when: Qt.formatDate(new Date(modelData.start * 1000), "ddd d MMM") + " " + page.formatTime(modelData.start) + " - " + page.formatTime(modelData.stop)
                    readonly property string spoken: modelData.title + ", " + modelData.channelName + ", " + when
                    // Titles matched come first; the first row matched by its description only
                    // says so above it.
                    readonly property bool firstInDescription: !modelData.inTitle && (index === 0 || programmeSearch.results[index - 1].inTitle)
                    objectName: "guideSearchResult" + index
                    width: found.width
                    readonly property real rowHeight: 56 * page.metrics.textScale
                    height: rowHeight + (firstInDescription ? 22 : 0)
                    radius: 10
                    color: "transparent"
                    Text {
                        visible: hit.firstInDescription
                        x: 12
                        y: 4
                        textFormat: Text.PlainText
                        color: "#9E9E9E"
                        font.pixelSize: 12
                        text: "Found in descriptions"
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.topMargin: hit.firstInDescription ? 22 : 0
                        radius: 10
                        color: hit.focused ? "#201E40AF" : "transparent"
                        FocusRing {
                            shown: hit.focused
                            radius: 10
                            outset: 0
                        }
                    }
                    Column {
                        x: 12
                        y: (hit.firstInDescription ? 22 : 0) + (hit.rowHeight - height) / 2
                        width: parent.width - 24
                        spacing: 2
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 15 * page.metrics.textScale
                            font.weight: Font.DemiBold
                            text: hit.modelData.title
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            // Left-aligned even when the channel's name is right-to-left.
                            horizontalAlignment: Text.AlignLeft
                            color: "#BDBDBD"
                            font.pixelSize: 12 * page.metrics.textScale
                            text: hit.modelData.channelName + " · " + hit.when
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page._openFound(hit.modelData)
                    }
                }
            }
        }
    }

    // Details of a programme that cannot be played or replayed.
    Popup {
        id: details
        objectName: "guideDetails"
        property string channelName
        property var programme: ({})
        function show(channel, p) {
            channelName = channel;
            programme = p;
            open();
        }
        anchors.centerIn: parent
        width: Math.min(page.width - 32, 560)
        modal: true
        focus: true
        padding: 20
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: grid.forceActiveFocus()
        background: Rectangle {
            color: "#F0101520"
            radius: 16
            border.color: "#20FFFFFF"
        }
        contentItem: Column {
            spacing: 8
            Keys.onPressed: function (event) {
                if (FocusStyle.isActivateKey(event.key) || event.key === Qt.Key_Back) {
                    details.close();
                    event.accepted = true;
                }
            }
            focus: true
            Text {
                width: parent.width
                textFormat: Text.PlainText
                color: "#9E9E9E"
                font.pixelSize: 12
                text: details.channelName + " · " + Qt.formatDate(new Date((details.programme.start || 0) * 1000), "ddd d MMM") + " " + page.formatTime(details.programme.start || 0) + " - " + page.formatTime(details.programme.stop || 0)
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                text: details.programme.title || ""
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 12
                elide: Text.ElideRight
                color: "#BDBDBD"
                font.pixelSize: 13
                text: details.programme.description || ""
            }
        }
    }
}
