import QtQuick
import QtTest
import Orv

Item {
    id: root
    width: 900
    height: 1000

    // A short window, for scrolling.
    Item {
        id: shortBox
        width: 900
        height: 420
    }

    Component {
        id: loginComponent
        LoginScreen {
            anchors.fill: parent
        }
    }

    TestCase {
        id: tc
        name: "LoginScreen"
        when: windowShown

        property var screen: null

        function init() {
            ConfigProvider.reset();
            ServerProvider.reset();
            SavedServers.reset();
        }
        function cleanup() {
            if (screen) {
                screen.destroy();
                screen = null;
            }
        }
        function make() {
            screen = createTemporaryObject(loginComponent, root);
            verify(screen);
            // The screen focuses its first item a moment after it opens and scrolls it into
            // view; a click aimed before that lands where the item no longer is.
            for (let i = 0; i < 100 && !screen.activeFocus; ++i)
                wait(10);
            waitForRendering(screen);
            return screen;
        }
        function find(name) {
            const item = findChild(screen, name);
            verify(item, name);
            return item;
        }
        function typeInto(fieldName, text) {
            const field = find(fieldName);
            field.text = text;
        }
        function clickConnect() {
            const button = find("connectButton");
            mouseClick(button);
        }

        function test_connectButtonEnabledRule_data() {
            return [{
                    "tag": "ready",
                    "connecting": false,
                    "loading": false,
                    "portals": 1,
                    "enabled": true
                }, {
                    "tag": "connecting",
                    "connecting": true,
                    "loading": false,
                    "portals": 1,
                    "enabled": false
                }, {
                    "tag": "config loading",
                    "connecting": false,
                    "loading": true,
                    "portals": 1,
                    "enabled": false
                }, {
                    "tag": "no portal",
                    "connecting": false,
                    "loading": false,
                    "portals": 0,
                    "enabled": false
                }, {
                    "tag": "three portals",
                    "connecting": false,
                    "loading": false,
                    "portals": 3,
                    "enabled": true
                },];
        }
        function test_connectButtonEnabledRule(data) {
            const list = [];
            for (let i = 0; i < data.portals; ++i)
                list.push(ConfigProvider.portal("P" + i, "http://127.0.0.1:" + (9000 + i)));
            ConfigProvider.activePortals = list;
            ConfigProvider.isLoading = data.loading;
            ConfigProvider.changed();
            ServerProvider.isLoading = data.connecting;
            ServerProvider.changed();
            make();
            const button = find("connectButton");
            compare(button.enabled, data.enabled);
            // A disabled button does nothing even when clicked.
            typeInto("usernameField", "user");
            typeInto("passwordField", "pass");
            mouseClick(button);
            compare(ServerProvider.connectCalls.length, data.enabled ? 1 : 0);
            // While connecting the label gives way to a progress circle.
            compare(button.busy, data.connecting);
        }

        // The username is trimmed; the password is sent exactly as typed (it may begin or end
        // with a space).
        function test_credentialsAreTrimmedAndEmptyOnesIgnored_data() {
            return [{
                    "tag": "trailing space in password",
                    "user": "alice",
                    "pass": "secret ",
                    "sent": ["alice", "secret "]
                }, {
                    "tag": "spaces around both",
                    "user": "  bob\t",
                    "pass": " pw  ",
                    "sent": ["bob", " pw  "]
                }, {
                    "tag": "password of spaces",
                    "user": "dave",
                    "pass": "  ",
                    "sent": ["dave", "  "]
                }, {
                    "tag": "blank username",
                    "user": "   ",
                    "pass": "pw",
                    "sent": null
                }, {
                    "tag": "empty password",
                    "user": "carol",
                    "pass": "",
                    "sent": null
                },];
        }
        function test_credentialsAreTrimmedAndEmptyOnesIgnored(data) {
            make();
            typeInto("usernameField", data.user);
            typeInto("passwordField", data.pass);
            clickConnect();
            if (data.sent === null) {
                compare(ServerProvider.connectCalls.length, 0);
                return;
            }
            compare(ServerProvider.connectCalls.length, 1);
            compare(ServerProvider.connectCalls[0].username, data.sent[0]);
            compare(ServerProvider.connectCalls[0].password, data.sent[1]);
        }

        // A panel whose certificate no authority vouches for: the error shows the certificate's
        // fingerprint and offers to trust it; other errors offer nothing.
        function test_untrustedCertificateOffersTrustWithItsFingerprint() {
            ServerProvider.error = "SSL handshake failed";
            ServerProvider.changed();
            make();
            verify(!find("certificateFingerprint").visible);
            verify(!find("trustCertificateButton").visible);
            ServerProvider.untrustedCertificate = "AB:CD:EF";
            ServerProvider.changed();
            const fingerprint = find("certificateFingerprint");
            tryVerify(function () {
                    return fingerprint.visible;
                });
            verify(fingerprint.text.indexOf("AB:CD:EF") >= 0);
            const button = find("trustCertificateButton");
            compare(button.text, "Trust this panel's certificate");
            mouseClick(button);
            compare(ServerProvider.trustCalls, 1);
        }

        function test_singlePortalHidesSelectorAndIsUsed() {
            ConfigProvider.activePortals = [ConfigProvider.portal("Only", "http://127.0.0.1:7001")];
            ConfigProvider.changed();
            make();
            verify(!find("portalSelector").visible);
            typeInto("usernameField", "u");
            typeInto("passwordField", "p");
            clickConnect();
            compare(ServerProvider.connectCalls[0].address, "http://127.0.0.1:7001");
            compare(ServerProvider.connectCalls[0].portalName, "Only");
        }

        function test_portalSelectionClampsAfterConfigurationChange() {
            ConfigProvider.activePortals = [ConfigProvider.portal("One", "http://127.0.0.1:7001"), ConfigProvider.portal("", "http://127.0.0.1:7002"), ConfigProvider.portal("Three", "http://127.0.0.1:7003")];
            ConfigProvider.changed();
            make();
            verify(find("portalSelector").visible);
            // An unnamed portal is listed by its position from 1.
            compare(findChild(find("portalRow1"), "portalName").text, "Portal 2");
            compare(findChild(find("portalRow0"), "portalName").text, "One");
            // The previous test's last click may have been at this very point: a click within
            // the double-click time would count as the second half of a double click.
            wait(Qt.styleHints.mouseDoubleClickInterval + 50);
            mouseClick(find("portalRow2"));
            compare(screen.selectedPortal, 2);

            // A reload leaves two portals: the stored position now means the last one.
            ConfigProvider.activePortals = [ConfigProvider.portal("One", "http://127.0.0.1:7001"), ConfigProvider.portal("Two", "http://127.0.0.1:7002")];
            ConfigProvider.changed();
            waitForRendering(screen);
            compare(screen.chosenPortal, 1);
            typeInto("usernameField", "u");
            typeInto("passwordField", "p");
            clickConnect();
            compare(ServerProvider.connectCalls.length, 1);
            compare(ServerProvider.connectCalls[0].address, "http://127.0.0.1:7002");
            compare(ServerProvider.connectCalls[0].portalName, "Two");
        }

        function test_configurationStates() {
            ConfigProvider.isLoading = true;
            ConfigProvider.activePortals = [];
            ConfigProvider.changed();
            make();
            verify(find("configLoading").visible);
            verify(!find("configErrorBox").visible);
            ConfigProvider.isLoading = false;
            ConfigProvider.error = "Failed to fetch config (500)";
            ConfigProvider.changed();
            waitForRendering(screen);
            verify(!find("configLoading").visible);
            verify(find("configErrorBox").visible);
            compare(find("configErrorText").text, "Failed to load config: Failed to fetch config (500)");
            mouseClick(find("configRetry"));
            compare(ConfigProvider.loadCount, 1);
        }

        function test_connectionErrorIsShownAsPlainText() {
            make();
            verify(!find("connectionErrorBox").visible);
            ServerProvider.error = "<b>Account is not active (status: Banned)</b>";
            ServerProvider.changed();
            waitForRendering(screen);
            verify(find("connectionErrorBox").visible);
            const text = find("connectionErrorText");
            compare(text.textFormat, Text.PlainText);
            compare(text.text, "<b>Account is not active (status: Banned)</b>");
        }

        function test_savedServers() {
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "Portal - alice"
                    }, {
                        "serverId": "b",
                        "name": "bob@panel"
                    }]);
            make();
            verify(find("savedServersSection").visible);
            mouseClick(find("savedServer1"));
            compare(SavedServers.reconnectCalls, ["b"]);

            // While a connect is in progress the cards do not react.
            ServerProvider.isLoading = true;
            ServerProvider.changed();
            waitForRendering(screen);
            mouseClick(find("savedServer0"));
            compare(SavedServers.reconnectCalls, ["b"]);

            // The delete icon always reacts: it asks first; Cancel keeps the server, Delete
            // removes it, and the card goes once the store is written.
            const deleteAndConfirm = function (row, confirm) {
                mouseClick(findChild(row, "deleteSaved"));
                const question = findChild(row, "deleteQuestion");
                tryVerify(function () {
                        return question.visible;
                    });
                compare(SavedServers.removeCalls.length, 0);
                const button = findChild(row, confirm ? "confirmDelete" : "cancelDelete");
                waitForRendering(row);
                mouseClick(button);
            };
            deleteAndConfirm(find("savedServer0"), false);
            compare(SavedServers.removeCalls, []);
            verify(!findChild(find("savedServer0"), "deleteQuestion").visible);
            wait(Qt.styleHints.mouseDoubleClickInterval + 50);
            deleteAndConfirm(find("savedServer0"), true);
            compare(SavedServers.removeCalls, ["a"]);
            compare(SavedServers.count, 1);
            tryVerify(function () {
                    return find("savedServer0") && find("savedServer0").name === "bob@panel";
                });
            SavedServers.removeCalls = [];
            wait(Qt.styleHints.mouseDoubleClickInterval + 50);
            deleteAndConfirm(find("savedServer0"), true);
            compare(SavedServers.count, 0);
            verify(!find("savedServersSection").visible);
        }

        // An entry whose password cannot be opened here shows "locked"; tapping it asks for the
        // password, which connects with it; the other entries still work.
        function test_lockedSavedServer() {
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "Portal - alice",
                        "locked": true
                    }, {
                        "serverId": "b",
                        "name": "bob@panel"
                    }]);
            make();
            const locked = find("savedServer0");
            verify(findChild(locked, "lockedLabel").visible);
            compare(findChild(locked, "lockedLabel").text, "The keyring could not open this entry; type the password again");
            verify(!findChild(find("savedServer1"), "lockedLabel").visible);
            const field = findChild(locked, "unlockPassword");
            verify(!field.visible);
            mouseClick(locked);
            compare(SavedServers.reconnectCalls, []);
            tryVerify(function () {
                    return field.visible;
                });
            field.text = " pass word ";
            mouseClick(findChild(locked, "unlockConnect"));
            compare(SavedServers.unlockCalls, [["a", " pass word "]]);
            mouseClick(find("savedServer1"));
            compare(SavedServers.reconnectCalls, ["b"]);
        }
        // The focused item, waited for: focus moves after the frame in some steps.
        function focusIs(item, what) {
            tryVerify(function () {
                    return item.activeFocus;
                }, 2000, what + " (the focus is on " + (root.Window.activeFocusItem ? root.Window.activeFocusItem.objectName + " " + root.Window.activeFocusItem : "nothing") + ")");
        }

        // What a screen reader says for an item: its name; a password field is never given one,
        // the control hands its placeholder text on as the description instead (the journey over
        // AT-SPI reads that one).
        function spoken(item) {
            return item.echoMode === TextInput.Password ? item.placeholderText : item.Accessible.name;
        }

        // Up and Down walk the whole screen in drawing order, over the portals and the saved
        // servers, passing hidden and disabled items; Right on a saved server reaches its
        // delete button. Each focusable item names itself to screen readers.
        function test_keysWalkTheScreenTopToBottom() {
            ConfigProvider.activePortals = [ConfigProvider.portal("One", "http://127.0.0.1:7001"), ConfigProvider.portal("", "http://127.0.0.1:7002")];
            ConfigProvider.changed();
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "Portal - alice"
                    }, {
                        "serverId": "b",
                        "name": "bob@panel",
                        "locked": true
                    }]);
            make();
            const steps = [[find("savedServer0"), "Button", "Portal - alice"], [find("connectButton"), "Button", "Connect"], [find("passwordField"), "EditableText", "Password"], [find("usernameField"), "EditableText", "Username"], [find("portalRow1"), "RadioButton", "Portal 2"], [find("portalRow0"), "RadioButton", "One"]];
            // The first saved server starts focused; Up climbs to the first portal and stops.
            focusIs(steps[0][0], "first saved server");
            for (let i = 0; i < steps.length; ++i) {
                if (i > 0)
                    keyClick(Qt.Key_Up);
                focusIs(steps[i][0], steps[i][2]);
                compare(steps[i][0].Accessible.role, Accessible[steps[i][1]], steps[i][2]);
                compare(spoken(steps[i][0]), steps[i][2]);
            }
            keyClick(Qt.Key_Up);
            focusIs(steps[5][0], "stays on the first item");
            // Return on a portal chooses it.
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Return);
            compare(screen.selectedPortal, 1);
            verify(find("portalRow1").Accessible.checked);
            // Down to the last saved server, its delete button, and back.
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Down);
            const bob = find("savedServer1");
            focusIs(bob, "last saved server");
            keyClick(Qt.Key_Down);
            focusIs(bob, "stays on the last item");
            keyClick(Qt.Key_Right);
            const remove = findChild(bob, "deleteSaved");
            focusIs(remove, "delete button");
            compare(remove.Accessible.name, "Delete bob@panel");
            keyClick(Qt.Key_Left);
            focusIs(bob, "back on the row");
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Up);
            focusIs(find("savedServer0"), "Up from a delete button leaves its row");
        }

        function test_keysConnect() {
            make();
            const username = find("usernameField");
            const password = find("passwordField");
            focusIs(username, "username starts focused");
            keyClick("u");
            // Return and Select in the username field go on to the password field.
            keyClick(Qt.Key_Return);
            focusIs(password, "password after Return");
            keyClick(Qt.Key_Up);
            focusIs(username, "Up back to the username");
            keyClick(Qt.Key_Select);
            focusIs(password, "password after Select");
            keyClick("p");
            keyClick(Qt.Key_Return);
            compare(ServerProvider.connectCalls.length, 1);
            compare(ServerProvider.connectCalls[0].username, "u");
            compare(ServerProvider.connectCalls[0].password, "p");
            // Connect takes Enter and Select as well as Return.
            keyClick(Qt.Key_Down);
            const connect = find("connectButton");
            focusIs(connect, "Connect");
            keyClick(Qt.Key_Enter);
            keyClick(Qt.Key_Select);
            compare(ServerProvider.connectCalls.length, 3);

            // While connecting Connect is off and loses the focus; it gets it back afterwards.
            ServerProvider.isLoading = true;
            ServerProvider.changed();
            tryVerify(function () {
                    return !connect.enabled && !connect.activeFocus;
                });
            ServerProvider.isLoading = false;
            ServerProvider.changed();
            focusIs(connect, "Connect again after the attempt");
        }

        // The saved list arrives after the screen opened: its first entry takes the focus, unless
        // the user has begun typing.
        function test_savedListArrivingLater() {
            make();
            const username = find("usernameField");
            focusIs(username, "username first");
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "alice"
                    }]);
            focusIs(find("savedServer0"), "the saved server once listed");
            cleanup();
            SavedServers.reset();
            make();
            const typed = find("usernameField");
            focusIs(typed, "username first");
            keyClick("x");
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "alice"
                    }]);
            wait(50);
            verify(typed.activeFocus, "typing is not interrupted");
        }

        // Select on a saved server connects with it; on a locked one it opens the password row
        // with the focus in it, and Return there unlocks. Deleting the focused row hands the
        // focus on.
        function test_savedServersByKeys() {
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "alice",
                        "locked": true
                    }, {
                        "serverId": "b",
                        "name": "bob"
                    }]);
            make();
            focusIs(find("savedServer0"), "first saved server");
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Select);
            compare(SavedServers.reconnectCalls, ["b"]);
            keyClick(Qt.Key_Up);
            keyClick(Qt.Key_Return);
            const field = findChild(find("savedServer0"), "unlockPassword");
            focusIs(field, "the locked entry's password field");
            compare(field.Accessible.role, Accessible.EditableText);
            compare(spoken(field), "Password");
            keyClick("s");
            keyClick(Qt.Key_Down);
            focusIs(findChild(find("savedServer0"), "unlockConnect"), "its Connect button");
            keyClick(Qt.Key_Up);
            keyClick(Qt.Key_Return);
            compare(SavedServers.unlockCalls, [["a", "s"]]);
            compare(SavedServers.reconnectCalls, ["b"]);
            // The password row closes; the focus goes back to the top of the list.
            focusIs(find("savedServer0"), "first saved server after unlocking");
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Right);
            const bob = find("savedServer1");
            focusIs(findChild(bob, "deleteSaved"), "bob's delete button");
            // Deleting asks first, on Cancel: Return twice keeps the server.
            keyClick(Qt.Key_Return);
            focusIs(findChild(bob, "cancelDelete"), "the question, on Cancel");
            keyClick(Qt.Key_Return);
            compare(SavedServers.removeCalls, []);
            focusIs(findChild(bob, "deleteSaved"), "back on the delete button");
            keyClick(Qt.Key_Return);
            keyClick(Qt.Key_Right);
            focusIs(findChild(bob, "confirmDelete"), "Delete");
            keyClick(Qt.Key_Return);
            compare(SavedServers.removeCalls, ["b"]);
            focusIs(find("savedServer0"), "the focus goes to the first item left");
        }

        // Retry of a failed configuration load is reachable and pressed by keys.
        function test_retryByKeys() {
            ConfigProvider.error = "Failed to fetch config (500)";
            ConfigProvider.activePortals = [];
            ConfigProvider.changed();
            make();
            focusIs(find("usernameField"), "username first");
            keyClick(Qt.Key_Up);
            const retry = find("configRetry");
            focusIs(retry, "Retry");
            compare(retry.Accessible.name, "Retry");
            keyClick(Qt.Key_Select);
            compare(ConfigProvider.loadCount, 1);
            // The box goes while the configuration loads again: the focus moves on to the field.
            ConfigProvider.isLoading = true;
            ConfigProvider.changed();
            focusIs(find("usernameField"), "username once Retry is hidden");
            ConfigProvider.isLoading = false;
            ConfigProvider.changed();
            keyClick(Qt.Key_Up);
            focusIs(retry, "Retry again");
            // Connect is off (no portal): Down from the password field stops there.
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            focusIs(find("passwordField"), "no further than the password field");
        }
        // In a short window the focused item is scrolled into view, down to the last saved
        // server and back up to the username field.
        function test_focusedItemIsScrolledIntoView() {
            const list = [];
            for (let i = 0; i < 8; ++i)
                list.push({
                        "serverId": "s" + i,
                        "name": "server " + i
                    });
            SavedServers.setServers(list);
            screen = createTemporaryObject(loginComponent, shortBox);
            waitForRendering(screen);
            const flick = find("loginFlick");
            const inView = function (item) {
                const top = item.mapToItem(flick, 0, 0).y;
                return top >= 0 && top + item.height <= flick.height;
            };
            focusIs(find("savedServer0"), "first saved server");
            for (let i = 0; i < 7; ++i)
                keyClick(Qt.Key_Down);
            const last = find("savedServer7");
            focusIs(last, "last saved server");
            verify(flick.contentY > 0);
            verify(inView(last), "the last server is in view");
            for (let i = 0; i < 10; ++i)
                keyClick(Qt.Key_Up);
            const username = find("usernameField");
            focusIs(username, "username");
            verify(inView(username), "the username field is in view");
        }
    }
}
