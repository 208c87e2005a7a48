import QtQuick
import Qt5Compat.GraphicalEffects
import Orv.Core

// The page frame: the configured background colour, an optional background picture, three soft
// glows, then the body; a top bar and a floating bottom bar on top.
Rectangle {
    id: scaffold

    property Item body: null
    property Item appBar: null
    property Item bottomNavigationBar: null
    property bool extendBodyBehindAppBar: true

    // What glass surfaces blur: `glassBackdrop` (background, picture, glows) for panels inside
    // the body, `glassContent` (the same plus the body) for the bars drawn over the body.
    readonly property Item glassBackdrop: backdropLayer
    readonly property Item glassContent: contentLayer

    // The configuration's theme, its colours already parsed with their fallbacks.
    readonly property var theme: ConfigProvider.theme
    readonly property color _background: theme.background
    readonly property color _primary: theme.primary
    readonly property color _accent: theme.accent

    function _withAlpha(c, alpha) {
        return Qt.rgba(c.r, c.g, c.b, alpha / 255);
    }

    color: _background

    function _adopt(item, slot) {
        if (!item)
            return;
        item.parent = slot;
        item.anchors.left = slot.left;
        item.anchors.right = slot.right;
    }
    function _adoptAll() {
        if (body) {
            body.parent = bodyLayer;
            body.anchors.fill = bodyLayer;
        }
        _adopt(appBar, appBarSlot);
        _adopt(bottomNavigationBar, bottomSlot);
        if (bottomNavigationBar)
            bottomNavigationBar.anchors.bottom = bottomSlot.bottom;
    }
    onBodyChanged: _adoptAll()
    onAppBarChanged: _adoptAll()
    onBottomNavigationBarChanged: _adoptAll()
    Component.onCompleted: _adoptAll()

    Item {
        id: contentLayer
        anchors.fill: parent

        Item {
            id: backdropLayer
            anchors.fill: parent
            clip: true

            Rectangle {
                anchors.fill: parent
                color: scaffold.theme.background
            }

            Image {
                id: picture
                anchors.fill: parent
                visible: false
                source: scaffold.theme.hasBackgroundImage ? scaffold.theme.backgroundImageUrl : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
            }
            Rectangle {
                id: tint
                anchors.fill: parent
                visible: false
                color: scaffold._withAlpha(scaffold._background, 100)
            }
            // Darken blend of the tint over the picture; nothing is drawn until the picture is
            // ready, and nothing when it fails.
            Blend {
                anchors.fill: parent
                visible: scaffold.theme.hasBackgroundImage && picture.status === Image.Ready
                source: picture
                foregroundSource: tint
                mode: "darken"
            }

            GlowSpot {
                diameter: 220
                color: scaffold._withAlpha(scaffold._primary, 38)
                anchors.top: parent.top
                anchors.topMargin: -60
                anchors.right: parent.right
                anchors.rightMargin: -60
            }
            GlowSpot {
                diameter: 180
                color: scaffold._withAlpha(scaffold._accent, 26)
                anchors.left: parent.left
                anchors.leftMargin: -40
                anchors.bottom: parent.bottom
                anchors.bottomMargin: -40
            }
            GlowSpot {
                diameter: 120
                color: "#0D7C3AED"
                anchors.top: parent.top
                anchors.topMargin: 300
                anchors.right: parent.right
                anchors.rightMargin: 50
            }
        }

        Item {
            id: bodyLayer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: scaffold.extendBodyBehindAppBar ? 0 : appBarSlot.height
            // The body always runs under the bottom bar, which floats over it.
            anchors.bottom: parent.bottom
        }
    }

    Item {
        id: appBarSlot
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: scaffold.appBar && scaffold.appBar.visible ? scaffold.appBar.height : 0
    }

    Item {
        id: bottomSlot
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: scaffold.bottomNavigationBar && scaffold.bottomNavigationBar.visible ? scaffold.bottomNavigationBar.height : 0
    }
}
