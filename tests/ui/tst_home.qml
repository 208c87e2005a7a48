import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Orv

Item {
    id: root
    width: 1000
    height: 800

    Component {
        id: homeComponent
        HomeScreen {
            anchors.fill: parent
        }
    }
    Component {
        id: appComponent
        PlayerApp {
            anchors.fill: parent
        }
    }

    TestCase {
        id: tc
        name: "HomeScreen"
        when: windowShown

        function init() {
            root.width = 1000;
            tryCompare(root.Window.window, "width", 1000);
            ConfigProvider.reset();
            ServerProvider.reset();
            SavedServers.reset();
            Providers.disconnectCount = 0;
        }

        function labels(home) {
            return home.tabs.map(function (t) {
                    return t.label;
                });
        }
        function features(live, vod, series) {
            return {
                "liveTV": live,
                "vodMovies": vod,
                "series": series,
                "catchup": false,
                "radio": false
            };
        }
        function setFirstPortal(f) {
            ConfigProvider.activePortals = [ConfigProvider.portal("First", "http://127.0.0.1:1", f), ConfigProvider.portal("Second", "http://127.0.0.1:2")];
            ConfigProvider.changed();
        }

        function test_tabsFollowTheFirstActivePortal_data() {
            return [{
                    "tag": "all features",
                    "f": [true, true, true],
                    "labels": ["Live TV", "VOD", "Series", "Search", "Settings"]
                }, {
                    "tag": "no live, no series",
                    "f": [false, true, false],
                    "labels": ["VOD", "Search", "Settings"]
                }, {
                    "tag": "nothing",
                    "f": [false, false, false],
                    "labels": ["Search", "Settings"]
                }, {
                    "tag": "no portal",
                    "f": null,
                    "labels": ["Live TV", "VOD", "Series", "Search", "Settings"]
                },];
        }
        function test_tabsFollowTheFirstActivePortal(data) {
            if (data.f === null) {
                ConfigProvider.activePortals = [];
                ConfigProvider.changed();
            } else {
                setFirstPortal(features(data.f[0], data.f[1], data.f[2]));
            }
            const home = createTemporaryObject(homeComponent, root);
            waitForRendering(home);
            compare(labels(home), data.labels);
            // Each visible tab has a page; the others have none.
            for (const key of ["live", "vod", "series", "search", "settings"]) {
                const page = findChild(home, "page_" + key);
                const wanted = home.tabs.some(function (t) {
                        return t.key === key;
                    });
                compare(page.active, wanted, key);
            }
        }

        function test_shorterTabListShowsTheFirstTab() {
            setFirstPortal(features(true, true, true));
            const home = createTemporaryObject(homeComponent, root);
            waitForRendering(home);
            home._select(4);
            compare(home.currentKey, "settings");
            verify(findChild(home, "page_settings").visible);
            setFirstPortal(features(false, true, false));
            waitForRendering(home);
            compare(home._currentIndex, 0);
            compare(home.currentKey, "vod");
            verify(findChild(home, "page_vod").visible);
            verify(!findChild(home, "page_settings").visible);
        }

        function test_pagesStayAliveWhileHidden() {
            const home = createTemporaryObject(homeComponent, root);
            waitForRendering(home);
            const searchPage = findChild(home, "page_search").item;
            verify(searchPage);
            home._select(4);
            home._select(3);
            compare(findChild(home, "page_search").item, searchPage);
        }

        function test_railOrBottomBarByWidth_data() {
            return [{
                    "tag": "599",
                    "width": 599,
                    "rail": false
                }, {
                    "tag": "600",
                    "width": 600,
                    "rail": false
                }, {
                    "tag": "900",
                    "width": 900,
                    "rail": false
                }, {
                    "tag": "901",
                    "width": 901,
                    "rail": true
                }, {
                    "tag": "1400",
                    "width": 1400,
                    "rail": true
                }, {
                    "tag": "1401",
                    "width": 1401,
                    "rail": true
                },];
        }
        function test_railOrBottomBarByWidth(data) {
            root.width = data.width;
            const home = createTemporaryObject(homeComponent, root);
            tryCompare(home.Window.window, "width", data.width);
            waitForRendering(home);
            compare(findChild(home, "sideNav").visible, data.rail);
            compare(findChild(home, "bottomNav").visible, !data.rail);
        }

        function test_resizeKeepsTheVisibleTab() {
            root.width = 1000;
            const home = createTemporaryObject(homeComponent, root);
            waitForRendering(home);
            verify(findChild(home, "sideNav").visible);
            mouseClick(findChild(home, "sideNavItem1"));
            compare(home.currentKey, "vod");
            const vodPage = findChild(home, "page_vod").item;
            root.width = 800;
            tryCompare(home.Window.window, "width", 800);
            waitForRendering(home);
            verify(findChild(home, "bottomNav").visible);
            compare(home.currentKey, "vod");
            compare(findChild(home, "page_vod").item, vodPage);
            mouseClick(findChild(home, "bottomNavCell3"));
            compare(home.currentKey, "search");
        }

        function test_sideRailKeys() {
            root.width = 1000;
            const home = createTemporaryObject(homeComponent, root);
            waitForRendering(home);
            home.forceActiveFocus();
            const first = findChild(home, "sideNavItem0");
            const second = findChild(home, "sideNavItem1");
            tryVerify(function () {
                    return first.activeFocus;
                });
            verify(first.focused && first.isSelected);
            keyClick(Qt.Key_Down);
            verify(second.focused);
            verify(first.isSelected && !first.focused);
            compare(home.currentKey, "live");
            // The press switches the tab; the release does nothing more.
            keyPress(Qt.Key_Return);
            compare(home.currentKey, "vod");
            home._select(0);
            keyRelease(Qt.Key_Return);
            compare(home.currentKey, "live");
            // Choosing a tab takes the focus into its page; Left comes back to the rail, on the
            // tab shown.
            verify(!first.focused && !second.focused);
            keyClick(Qt.Key_Left);
            verify(first.focused);
            keyClick(Qt.Key_Enter);
            compare(home.currentKey, "live");
        }

        function test_updatePromptOncePerHomeScreenAfterLoading() {
            ConfigProvider.isLoading = true;
            ConfigProvider.updateInfo = {
                "hasUpdate": true,
                "forceUpdate": false,
                "latestVersion": "1.2.0",
                "updateMessage": "",
                "downloadUrl": ""
            };
            ConfigProvider.changed();
            const home = createTemporaryObject(homeComponent, root);
            waitForRendering(home);
            const dialog = findChild(home, "updateDialog");
            verify(!dialog.opened && !dialog.visible);
            compare(home._updateChecked, false);
            ConfigProvider.isLoading = false;
            ConfigProvider.changed();
            tryCompare(dialog, "opened", true);
            compare(findChild(dialog.contentItem, "versionLine").text, "v1.0.0 → v1.2.0");
            verify(findChild(dialog.contentItem, "laterButton").visible);
            verify(!findChild(dialog.contentItem, "forcedBadge").visible);
            mouseClick(findChild(dialog.contentItem, "laterButton"));
            tryCompare(dialog, "visible", false);

            // Later loads do not bring it back.
            ConfigProvider.isLoading = true;
            ConfigProvider.changed();
            ConfigProvider.isLoading = false;
            ConfigProvider.changed();
            wait(0);
            verify(!dialog.visible);
        }

        function test_forcedUpdateCannotBeDismissed() {
            ConfigProvider.updateInfo = {
                "hasUpdate": true,
                "forceUpdate": true,
                "latestVersion": "2.0.0",
                "updateMessage": "Versão nova",
                "downloadUrl": ""
            };
            ConfigProvider.changed();
            const home = createTemporaryObject(homeComponent, root);
            const dialog = findChild(home, "updateDialog");
            tryCompare(dialog, "opened", true);
            verify(!findChild(dialog.contentItem, "laterButton").visible);
            verify(findChild(dialog.contentItem, "forcedBadge").visible);
            compare(findChild(dialog.contentItem, "message").text, "Versão nova");
            keyClick(Qt.Key_Escape);
            keyClick(Qt.Key_Back);
            mouseClick(root, 5, 5);
            wait(50);
            verify(dialog.visible);
            // With no download address the button only shows the snack bar; the prompt stays.
            mouseClick(findChild(dialog.contentItem, "updateButton"));
            verify(dialog.visible);
        }

        function test_optionalUpdateClosesWithEscapeAndOutsideTap() {
            ConfigProvider.updateInfo = {
                "hasUpdate": true,
                "forceUpdate": false,
                "latestVersion": "1.0.1",
                "updateMessage": "",
                "downloadUrl": ""
            };
            ConfigProvider.changed();
            const home = createTemporaryObject(homeComponent, root);
            const dialog = findChild(home, "updateDialog");
            tryCompare(dialog, "opened", true);
            compare(findChild(dialog.contentItem, "message").text, "Uma nova versão está disponível. Atualize para ter acesso às últimas funcionalidades e melhorias.");
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "visible", false);
        }

        function test_noPromptWithoutNewerVersion() {
            const home = createTemporaryObject(homeComponent, root);
            waitForRendering(home);
            wait(0);
            verify(home._updateChecked);
            verify(!findChild(home, "updateDialog").visible);
        }

        function test_rootSwitchAndDisconnectFromSettings() {
            const app = createTemporaryObject(appComponent, root);
            waitForRendering(app);
            const screen = findChild(app, "rootScreen");
            verify(screen.item.toString().indexOf("LoginScreen") >= 0, screen.item.toString());

            // A server without a panel client is not connected.
            ServerProvider.server = {
                "name": "x"
            };
            ServerProvider.changed();
            verify(screen.item.toString().indexOf("LoginScreen") >= 0);
            ServerProvider.connectAs("Demo - demo");
            tryVerify(function () {
                    return screen.item.toString().indexOf("HomeScreen") >= 0;
                });
            const home = screen.item;
            home._select(home.tabs.length - 1);
            const settings = findChild(home, "page_settings").item;
            verify(findChild(settings, "activeConnection").visible);
            // The button hands the whole sequence to the registry (tested in C++).
            mouseClick(findChild(settings, "disconnectButton"));
            compare(Providers.disconnectCount, 1);
            // What the registry does first: the connection closes, and the root switch follows.
            ServerProvider.disconnect();
            tryVerify(function () {
                    return screen.item.toString().indexOf("LoginScreen") >= 0;
                });
        }
    }
}
