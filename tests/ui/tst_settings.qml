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
            GuideProvider.reset();
            StartChoice.reset();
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
            return findChild(find("savedServer" + row), "deleteSaved");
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
            const steps = [[find("disconnectButton"), "Disconnect", Accessible.Button], [deleteButton(0), "Delete alice", Accessible.Button], [deleteButton(1), "Delete bob", Accessible.Button], [find("updateGuideButton"), "Update guide", Accessible.Button], [find("startWithLogin"), "Login screen", Accessible.RadioButton], [find("startWithLastSource"), "Last used source", Accessible.RadioButton]];
            const last = steps.length - 1;
            for (let i = 0; i < steps.length; ++i) {
                if (i > 0)
                    keyClick(Qt.Key_Down);
                focusIs(steps[i][0], steps[i][1]);
                compare(steps[i][0].Accessible.role, steps[i][2]);
                compare(steps[i][0].Accessible.name, steps[i][1]);
            }
            keyClick(Qt.Key_Down);
            focusIs(steps[last][0], "stays on the last button");
            // The key goes on to the holder (the home screen may have the bottom bar below).
            compare(holder.passed, [Qt.Key_Down]);
            for (let i = 0; i < last; ++i)
                keyClick(Qt.Key_Up);
            focusIs(steps[0][0], "back on the first, and no further");
        }

        // Select on a delete button asks first, with the focus on Cancel: a second Select keeps
        // the server. Confirmed, the server goes and the focus goes to the button now in its place.
        // Return on Disconnect disconnects.
        function test_keysPressButtons() {
            holder.forceActiveFocus();
            focusIs(find("disconnectButton"), "Disconnect first");
            keyClick(Qt.Key_Down);
            focusIs(deleteButton(0), "alice's delete button");
            keyClick(Qt.Key_Select);
            const alice = find("savedServer0");
            focusIs(findChild(alice, "cancelDelete"), "the question, on Cancel");
            verify(findChild(alice, "deleteQuestion").visible);
            keyClick(Qt.Key_Select);
            compare(SavedServers.removeCalls, []);
            focusIs(deleteButton(0), "back on the delete button");
            keyClick(Qt.Key_Select);
            focusIs(findChild(alice, "cancelDelete"), "asked again");
            keyClick(Qt.Key_Escape);
            focusIs(deleteButton(0), "Escape closes the question");
            compare(holder.passed, [], "Escape stays in the page");
            keyClick(Qt.Key_Select);
            keyClick(Qt.Key_Right);
            const confirm = findChild(alice, "confirmDelete");
            focusIs(confirm, "Delete");
            compare(confirm.Accessible.name, "Delete alice now");
            keyClick(Qt.Key_Select);
            compare(SavedServers.removeCalls, ["a"]);
            tryVerify(function () {
                    return findChild(find("savedServer0"), "deleteSaved").Accessible.name === "Delete bob";
                });
            focusIs(deleteButton(0), "bob's delete button, now in that place");
            keyClick(Qt.Key_Up);
            focusIs(find("disconnectButton"), "Disconnect");
            keyClick(Qt.Key_Return);
            compare(Providers.disconnectCount, 1);
        }

        // Update guide pressed twice: the button keeps the focus while the guide updates (it is
        // not turned off), and the second Select does nothing else; no saved server is deleted.
        function test_updateGuidePressedTwiceKeepsTheFocus() {
            holder.forceActiveFocus();
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Down);
            const update = find("updateGuideButton");
            focusIs(update, "Update guide");
            keyClick(Qt.Key_Select);
            compare(GuideProvider.syncCalls, 1);
            verify(GuideProvider.syncing);
            wait(50); // focus changes run after the frame
            verify(update.activeFocus, "still on Update guide while updating");
            keyClick(Qt.Key_Select);
            compare(GuideProvider.syncCalls, 1);
            compare(SavedServers.removeCalls, []);
            compare(SavedServers.count, 2);
            GuideProvider.finishSync();
            verify(update.activeFocus);
        }

        // "Start with": Select on a choice takes it, the ring stays on it and the other shows
        // unchecked; a click takes it too.
        function test_startWithByKeysAndMouse() {
            holder.forceActiveFocus();
            const login = find("startWithLogin");
            const lastSource = find("startWithLastSource");
            verify(login.checked && !lastSource.checked, "the login screen by default");
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Down);
            focusIs(lastSource, "Last used source");
            keyClick(Qt.Key_Select);
            verify(StartChoice.lastSource);
            verify(lastSource.checked && !login.checked);
            compare(lastSource.Accessible.checked, true);
            verify(lastSource.activeFocus, "the focus stays on the choice");
            keyClick(Qt.Key_Up);
            focusIs(login, "Login screen");
            keyClick(Qt.Key_Return);
            verify(!StartChoice.lastSource);
            mouseClick(lastSource);
            verify(StartChoice.lastSource, "a click chooses too");
            mouseClick(login);
            verify(!StartChoice.lastSource);
        }

        // A locked entry says why, in words a screen reader reads too.
        function test_lockedEntrySaysWhy() {
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "alice",
                        "locked": true
                    }]);
            const row = find("savedServer0");
            const reason = findChild(row, "lockedLabel");
            verify(reason.visible);
            compare(reason.text, "The keyring could not open this entry; type the password again");
            compare(row.Accessible.description, reason.text);
        }
    }

    Component {
        id: narrowComponent
        Item {
            width: 400
            height: 700
            property alias page: narrowSettings
            SettingsScreen {
                id: narrowSettings
                anchors.fill: parent
            }
        }
    }

    TestCase {
        name: "SettingsScreenNarrow"
        when: windowShown

        // At 400 px the guide's date and programme count are shown whole (on two lines if
        // need be), not cut.
        function test_guideDateWholeAt400() {
            ServerProvider.reset();
            SavedServers.reset();
            GuideProvider.reset();
            ServerProvider.connectAs("Demo - demo");
            GuideProvider.storedAt = new Date(2026, 11, 18, 20, 45).getTime() / 1000;
            GuideProvider.programmeCount = 123456;
            const box = createTemporaryObject(narrowComponent, root);
            waitForRendering(box);
            const value = findChild(findChild(box.page, "guideStored"), "infoValue");
            verify(value);
            verify(value.text.indexOf("18 Dec 2026 20:45") === 0, value.text);
            verify(value.text.indexOf("123456 programmes") > 0, value.text);
            verify(!value.truncated, "not cut");
            verify(value.contentWidth <= value.width + 0.5, "fits its width");
            verify(value.mapToItem(box, value.width, 0).x <= box.width, "inside the window");
        }

        // At 400 px the "Start with" choices keep their texts whole inside the window.
        function test_startWithWrapsAt400() {
            ServerProvider.reset();
            SavedServers.reset();
            GuideProvider.reset();
            StartChoice.reset();
            ServerProvider.connectAs("Demo - demo");
            const box = createTemporaryObject(narrowComponent, root);
            waitForRendering(box);
            const choice = findChild(box.page, "startWithLastSource");
            verify(choice);
            verify(choice.mapToItem(box, choice.width, 0).x <= box.width, "inside the window");
            const texts = [];
            const collect = function (item) {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i];
                    if (child.wrapMode === Text.Wrap)
                        texts.push(child);
                    collect(child);
                }
            };
            collect(choice.contentItem);
            verify(texts.length >= 2, "name and description");
            for (const text of texts) {
                verify(!text.truncated, text.text);
                verify(text.contentWidth <= text.width + 0.5, text.text + " fits its width");
                verify(text.mapToItem(box, text.width, 0).x <= box.width, text.text + " inside the window");
            }
        }
    }
}
