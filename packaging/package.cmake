# The Debian package: `cpack -G DEB` in the build folder writes orv-player_<version>_<arch>.deb
# holding what the install rules name (the player, the panel doctor, the desktop entry, the
# AppStream metainfo and the icons). Shared-library dependencies are computed by dpkg-shlibdeps;
# what the player loads at run time instead of linking (QML modules, the Qt platform and SQLite
# plugins) is named here.
include(GNUInstallDirs)
if(TARGET orv-cli)
    install(TARGETS orv-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(ORV_PACKAGE_MAINTAINER "Orv Player developers <packages@orvplayer.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE ORV_DEB_ARCH
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT ORV_DEB_ARCH)
    set(ORV_DEB_ARCH amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orv-player)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orv Player")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "IPTV client for live TV, movies and series")
set(CPACK_PACKAGE_DESCRIPTION
    "Orv Player connects to IPTV services that speak the Xtream player API: live TV with the programme now showing, movies and series by category, search, and full-screen playback with subtitles. It shows what plays in the desktop's media controls.")
set(CPACK_PACKAGE_CONTACT ${ORV_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${ORV_DEB_ARCH}.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ORV_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-shapes, qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qt5compat-graphicaleffects")
# The interface font, fonts for the Chinese, Japanese and Korean names and the emoji that channel
# and film names carry (without them they draw as boxes), and a keyring so that saved passwords are
# sealed under the desktop's own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-noto-cjk, fonts-noto-color-emoji, gnome-keyring")
include(CPack)
