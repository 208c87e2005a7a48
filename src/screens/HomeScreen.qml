import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The browsing tabs of a connected panel. The tab set comes from the first active portal's
// features; a side rail on large screens, a floating bottom bar elsewhere. Every tab page is
// built at once and kept alive while hidden. The update prompt is offered once per home screen.
FocusScope {
    id: home

    property int _currentIndex: 0
    readonly property bool _updateChecked: rules.updateChecked

    readonly property var responsive: Responsive.of(Window.width)
    readonly property bool largeScreen: responsive.isLargeScreen
    readonly property var tabs: rules.tabsFor(ConfigProvider.activePortals)
    readonly property int visibleIndex: _currentIndex < tabs.length ? _currentIndex : 0
    readonly property string currentKey: tabs.length > 0 ? tabs[visibleIndex].key : ""

    // A shorter tab list than the stored position shows the first tab.
    onTabsChanged: if (_currentIndex >= tabs.length)
        _currentIndex = 0

    function _select(index) {
        _currentIndex = index;
    }
    function _openGuide() {
        AppNavigator.push("GuideScreen.qml");
    }
    // Choosing a tab from the rail or the bar takes the focus into its page.
    function _enterContent() {
        tabPages.forceActiveFocus(Qt.OtherFocusReason);
    }

    function _checkForUpdate() {
        if (!rules.offerUpdate(ConfigProvider.isLoading, ConfigProvider.updateInfo))
            return;
        const info = ConfigProvider.updateInfo;
        Later.call(function () {
                if (home.visible && home.Window.window)
                    updateDialog.show(info);
            });
    }

    HomeScreenState {
        id: rules
    }

    Component.onCompleted: _checkForUpdate()
    Connections {
        target: ConfigProvider
        function onChanged() {
            home._checkForUpdate();
        }
    }
    onWidthChanged: _checkForUpdate()
    // The remote's guide key opens the full guide from any tab.
    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Guide) {
            home._openGuide();
            event.accepted = true;
        }
    }

    // Pages by tab kind, so a page lives on while its tab stays in the list whatever the
    // positions become. Each loads its screen file when the build has it.
    function _inTabs(key) {
        for (let i = 0; i < tabs.length; ++i)
            if (tabs[i].key === key)
                return true;
        return false;
    }

    GlassScaffold {
        id: scaffold
        anchors.fill: parent

        body: FocusScope {
            id: bodyScope
            focus: true

            GlassSideNav {
                id: sideNav
                objectName: "sideNav"
                visible: home.largeScreen
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                currentIndex: home.visibleIndex
                items: home.tabs
                onTap: function (index) {
                    home._select(index);
                    home._enterContent();
                }
                onLeaveRight: home._enterContent()
            }

            FocusScope {
                id: content
                objectName: "tabContent"
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                anchors.left: home.largeScreen ? sideNav.right : parent.left
                // The focus starts in the page of the current tab. A key the page leaves unused
                // at its edge moves on: Left to the rail, Down to the bottom bar, Up to the
                // guide button of the live tab.
                focus: true
                Keys.onPressed: function (event) {
                    if (event.key === Qt.Key_Left && home.largeScreen) {
                        sideNav.focusCurrent();
                    } else if (event.key === Qt.Key_Down && !home.largeScreen) {
                        bottomNav.focusCurrent();
                    } else if (event.key === Qt.Key_Up && guideButton.visible && !guideButton.activeFocus) {
                        guideButton.forceActiveFocus(Qt.OtherFocusReason);
                    } else {
                        return;
                    }
                    event.accepted = true;
                }

                FocusScope {
                    id: tabPages
                    anchors.fill: parent
                    focus: true
                    Repeater {
                        model: rules.allTabs
                        delegate: Loader {
                            id: page
                            required property var modelData
                            readonly property bool wanted: home._inTabs(modelData.key)
                            readonly property bool shown: wanted && home.currentKey === modelData.key
                            objectName: "page_" + modelData.key
                            anchors.fill: parent
                            active: wanted
                            visible: shown
                            focus: shown
                            source: modelData.screen
                            onLoaded: item.focus = true
                        }
                    }
                }

                // The full guide, one step from the live channels.
                Rectangle {
                    id: guideButton
                    objectName: "guideButton"
                    visible: home.currentKey === "live"
                    activeFocusOnTab: visible
                    Accessible.role: Accessible.Button
                    Accessible.name: "Guide"
                    Accessible.focusable: true
                    Accessible.focused: activeFocus
                    Accessible.onPressAction: home._openGuide()
                    Keys.onPressed: function (event) {
                        if (FocusStyle.isActivateKey(event.key)) {
                            if (!event.isAutoRepeat)
                                home._openGuide();
                        } else if (event.key === Qt.Key_Down) {
                            // Back into the page, where its focus was.
                            tabPages.forceActiveFocus(Qt.OtherFocusReason);
                        } else {
                            return;
                        }
                        event.accepted = true;
                    }
                    FocusRing {
                        shown: guideButton.activeFocus
                        radius: 18
                        outset: 3
                    }
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 12
                    width: guideLabel.implicitWidth + 28
                    height: 36
                    radius: 18
                    color: "#201E40AF"
                    border.color: "#401E40AF"
                    Text {
                        id: guideLabel
                        anchors.centerIn: parent
                        text: "Guide"
                        textFormat: Text.PlainText
                        color: "#3B82F6"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: home._openGuide()
                    }
                }
            }
        }

        bottomNavigationBar: GlassBottomNav {
            id: bottomNav
            objectName: "bottomNav"
            visible: !home.largeScreen
            currentIndex: home.visibleIndex
            items: home.tabs
            onTap: function (index) {
                home._select(index);
                home._enterContent();
            }
            onLeaveUp: home._enterContent()
        }
    }

    UpdateDialog {
        id: updateDialog
        objectName: "updateDialog"
    }
}
