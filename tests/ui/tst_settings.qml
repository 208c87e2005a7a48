import QtQuick
import QtTest
import Orv

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: settingsComponent
        // As the home screen shows it: a tab page that gets the focus from its holder.
        FocusScope {
            anchors.fill: parent
            property alias page: settings
            // Keys the page had no use for.
            property var passed: []
            Keys.onPressed: function (event) {
                passed = passed.concat([event.key]);
            }
            SettingsScreen {
                id: settings
                anchors.fill: parent
            }
        }
    }

    TestCase {
        id: tc
        name: "SettingsScreenKeys"
        when: windowShown

        property var holder: null

        function init() {
            ConfigProvider.reset();
            ServerProvider.reset();
            SavedServers.reset();
            Providers.disconnectCount = 0;
            ServerProvider.connectAs("Demo - demo");
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "alice"
                    }, {
                        "serverId": "b",
                        "name": "bob"
                    }]);
            holder = createTemporaryObject(settingsComponent, root);
            verify(holder);
            waitForRendering(holder);
        }

        function find(name) {
            const item = findChild(holder.page, name);
            verify(item, name);
            return item;
        }
        function deleteButton(row) {
            return findChild(find("savedServer" + row), "deleteServer");
        }
        function focusIs(item, what) {
            tryVerify(function () {
                    return item.activeFocus;
                }, 2000, what);
        }

        // The tab gets the focus: its first button takes it; Up and Down walk every button and
        // stop at the ends; each names its action for screen readers.
        function test_keysReachEveryButton() {
            holder.forceActiveFocus();
            const steps = [[find("disconnectButton"), "Disconnect"], [deleteButton(0), "Delete alice"], [deleteButton(1), "Delete bob"], [find("updateGuideButton"), "Update guide"]];
            for (let i = 0; i < steps.length; ++i) {
                if (i > 0)
                    keyClick(Qt.Key_Down);
                focusIs(steps[i][0], steps[i][1]);
                compare(steps[i][0].Accessible.role, Accessible.Button);
                compare(steps[i][0].Accessible.name, steps[i][1]);
            }
            keyClick(Qt.Key_Down);
            focusIs(steps[3][0], "stays on the last button");
            // The key goes on to the holder (the home screen may have the bottom bar below).
            compare(holder.passed, [Qt.Key_Down]);
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Up);
            focusIs(steps[0][0], "back on the first, and no further");
        }

        // Select deletes the focused server; the focus goes to the button now in its place.
        // Return on Disconnect disconnects.
        function test_keysPressButtons() {
            holder.forceActiveFocus();
            focusIs(find("disconnectButton"), "Disconnect first");
            keyClick(Qt.Key_Down);
            focusIs(deleteButton(0), "alice's delete button");
            keyClick(Qt.Key_Select);
            compare(SavedServers.removeCalls, ["a"]);
            tryVerify(function () {
                    return findChild(find("savedServer0"), "deleteServer").Accessible.name === "Delete bob";
                });
            focusIs(deleteButton(0), "bob's delete button, now in that place");
            keyClick(Qt.Key_Up);
            focusIs(find("disconnectButton"), "Disconnect");
            keyClick(Qt.Key_Return);
            compare(Providers.disconnectCount, 1);
        }
    }
}
