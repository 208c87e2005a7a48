import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Orv

Item {
    id: root
    width: 1000
    height: 700

    readonly property var navItems: [navItem.createObject(root, {
                "icon": "live_tv",
                "label": "Live TV"
            }), navItem.createObject(root, {
                "icon": "movie",
                "label": "VOD"
            }), navItem.createObject(root, {
                "icon": "settings",
                "label": "Settings"
            })]

    Component {
        id: navItem
        GlassNavItem {
        }
    }

    // The owner of a bar, as the home screen is: a button in the content, the bar, and what the
    // bar asked for.
    Component {
        id: bottomOwner
        FocusScope {
            anchors.fill: parent
            property alias bar: bar
            property alias content: contentButton
            property var taps: []
            property int leftUp: 0
            Button {
                id: contentButton
                objectName: "contentButton"
                text: "content"
            }
            GlassBottomNav {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                items: root.navItems
                currentIndex: 1
                onTap: function (index) {
                    parent.taps = parent.taps.concat([index]);
                }
                onLeaveUp: parent.leftUp++
            }
        }
    }

    Component {
        id: railOwner
        FocusScope {
            anchors.fill: parent
            property alias rail: rail
            property var taps: []
            property int leftRight: 0
            GlassSideNav {
                id: rail
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                items: root.navItems
                currentIndex: 2
                onTap: function (index) {
                    parent.taps = parent.taps.concat([index]);
                }
                onLeaveRight: parent.leftRight++
            }
        }
    }

    Component {
        id: dialogOwner
        FocusScope {
            anchors.fill: parent
            property alias dialog: dialog
            property alias before: beforeButton
            Button {
                id: beforeButton
                text: "before"
                focus: true
            }
            UpdateDialog {
                id: dialog
            }
        }
    }

    TestCase {
        name: "NavigationKeys"
        when: windowShown

        function focusIs(item, what) {
            tryVerify(function () {
                    return item.activeFocus;
                }, 2000, what);
        }

        // With nothing focused, the selected cell takes the focus; Left and Right move between
        // cells and stop at the ends; Select, Enter and Return tap; Up hands the focus back.
        function test_bottomBarKeys() {
            const owner = createTemporaryObject(bottomOwner, root);
            owner.forceActiveFocus();
            const cell = function (i) {
                return findChild(owner.bar, "bottomNavCell" + i);
            };
            focusIs(cell(1), "the selected cell takes the free focus");
            compare(cell(1).Accessible.role, Accessible.PageTab);
            compare(cell(1).Accessible.name, "VOD");
            verify(cell(1).Accessible.selected);
            verify(!cell(0).Accessible.selected);
            keyClick(Qt.Key_Right);
            focusIs(cell(2), "Right");
            keyClick(Qt.Key_Right);
            focusIs(cell(2), "Right stops at the end");
            keyClick(Qt.Key_Return);
            keyClick(Qt.Key_Left);
            keyClick(Qt.Key_Left);
            focusIs(cell(0), "Left twice");
            keyClick(Qt.Key_Left);
            focusIs(cell(0), "Left stops at the start");
            keyClick(Qt.Key_Select);
            keyClick(Qt.Key_Enter);
            compare(owner.taps, [2, 0, 0]);
            keyClick(Qt.Key_Up);
            compare(owner.leftUp, 1);

            // The content has the focus: the bar does not take it, and focusCurrent brings the
            // focus to the selected cell.
            owner.content.forceActiveFocus();
            owner.bar.visible = false;
            owner.bar.visible = true;
            wait(20);
            verify(owner.content.activeFocus);
            owner.bar.focusCurrent();
            focusIs(cell(1), "focusCurrent");
        }

        // The rail's selected item takes the free focus; Right asks the owner to enter the
        // content; focusCurrent returns to the selected item after moving away.
        function test_sideRailKeys() {
            const owner = createTemporaryObject(railOwner, root);
            owner.forceActiveFocus();
            const item = function (i) {
                return findChild(owner.rail, "sideNavItem" + i);
            };
            focusIs(item(2), "the selected item");
            compare(item(2).Accessible.role, Accessible.PageTab);
            compare(item(2).Accessible.name, "Settings");
            verify(item(2).Accessible.selected);
            keyClick(Qt.Key_Up);
            focusIs(item(1), "Up");
            keyClick(Qt.Key_Right);
            compare(owner.leftRight, 1);
            owner.rail.focusCurrent();
            focusIs(item(2), "focusCurrent");
        }

        // The prompt takes the focus when it opens, moves between its buttons by Up and Down,
        // closes by Escape or BackSpace (a forced one by neither), and gives the focus back.
        function test_updatePromptKeys() {
            const owner = createTemporaryObject(dialogOwner, root);
            owner.forceActiveFocus();
            focusIs(owner.before, "the owner's button");
            const dialog = owner.dialog;
            const update = findChild(dialog.contentItem, "updateButton");
            const later = findChild(dialog.contentItem, "laterButton");
            for (const key of [Qt.Key_Escape, Qt.Key_Backspace, Qt.Key_Return]) {
                dialog.show({
                        "latestVersion": "1.2.0",
                        "forceUpdate": false
                    });
                tryVerify(function () {
                        return dialog.opened;
                    });
                focusIs(update, "the update button");
                compare(update.Accessible.name, "Atualizar Agora");
                keyClick(Qt.Key_Down);
                focusIs(later, "the later button");
                compare(later.Accessible.name, "Mais Tarde");
                if (key === Qt.Key_Escape) {
                    keyClick(Qt.Key_Up);
                    focusIs(update, "Up");
                }
                keyClick(key);
                tryVerify(function () {
                        return !dialog.visible;
                    }, 2000, "closed by " + key);
                focusIs(owner.before, "the focus is back");
            }
            dialog.show({
                    "latestVersion": "1.2.0",
                    "forceUpdate": true
                });
            focusIs(update, "a forced prompt's update button");
            keyClick(Qt.Key_Down);
            focusIs(update, "no later button to go to");
            keyClick(Qt.Key_Escape);
            keyClick(Qt.Key_Backspace);
            keyClick(Qt.Key_Back);
            wait(50);
            verify(dialog.visible, "a forced prompt stays");
            dialog.close();
        }
    }
}
