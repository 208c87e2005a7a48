import QtQuick
import QtTest
import Orv

Item {
    id: root
    width: 900
    height: 1000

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

            // The delete icon always reacts, and the card goes once the store is written.
            const del = findChild(find("savedServer0"), "deleteSaved");
            mouseClick(del);
            compare(SavedServers.removeCalls, ["a"]);
            compare(SavedServers.count, 1);
            tryVerify(function () {
                    return find("savedServer0") && find("savedServer0").name === "bob@panel";
                });
            mouseClick(findChild(find("savedServer0"), "deleteSaved"));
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
    }
}
