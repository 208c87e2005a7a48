import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The guide's category filter: every live category, or all channels. Opaque, so the grid does
// not show through behind the names.
Popup {
    id: categories
    objectName: "guideCategories"

    signal chosen(string categoryId, string categoryName)

    anchors.centerIn: parent
    width: Math.min(parent.width - 32, 420)
    height: Math.min(parent.height - 64, 520)
    modal: true
    focus: true
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: categoryList.forceActiveFocus()
    background: Rectangle {
        color: "#101520"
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
                categories.chosen(category ? category.categoryId : "", category ? category.categoryName : "");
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
