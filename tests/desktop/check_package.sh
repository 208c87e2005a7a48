#!/usr/bin/env bash
# Makes the Debian package from a build folder (`cpack -G DEB`) and checks it without installing
# it: file name and control fields, the files it holds, the AppStream metainfo, and, unpacked into
# a temporary root, that every shared library its programs need is found and that they start.
#   tests/desktop/check_package.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/orv-player_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no $deb"; }

dpkg-deb -I "$deb" >"$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[ "$(field Package)" = orv-player ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "architecture: $(field Architecture)"
depends=$(field Depends)
# Computed from the linked libraries, and the run-time modules named by hand.
for needed in libmpv libqt6quick6 libqt6dbus6 libsecret-1-0 libssl3 qml6-module-qtquick-controls qt6-qpa-plugins; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
recommends=$(field Recommends)
for wanted in fonts-noto-cjk fonts-noto-color-emoji gnome-keyring; do
    [[ "$recommends" == *"$wanted"* ]] || fail "Recommends lacks $wanted: $recommends"
done
# Every package named exists on this machine (installed, as the build needed them).
for name in $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u); do
    dpkg-query -W -f='${Status}\n' "$name" 2>/dev/null | grep -q 'install ok installed' ||
        fail "dependency $name is not a known installed package"
done

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/bin/orv-player ./usr/bin/orv-cli \
    ./usr/share/applications/org.orvplayer.OrvPlayer.desktop \
    ./usr/share/metainfo/org.orvplayer.OrvPlayer.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.orvplayer.OrvPlayer.svg \
    ./usr/share/icons/hicolor/256x256/apps/org.orvplayer.OrvPlayer.png; do
    grep -qx -- "$f" "$work/contents" || fail "missing $f"
done
! grep -q 'orv-demo-panel\|/include/\|\.a$' "$work/contents" || fail "development or demo files packaged"

root="$work/root"
dpkg -x "$deb" "$root"
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/org.orvplayer.OrvPlayer.metainfo.xml" >/dev/null ||
    fail "metainfo does not validate"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.orvplayer.OrvPlayer.metainfo.xml" ||
    fail "metainfo names no release $version"
grep -qx 'Exec=orv-player' "$root/usr/share/applications/org.orvplayer.OrvPlayer.desktop" || fail "desktop entry"
for program in orv-player orv-cli; do
    missing=$(ldd "$root/usr/bin/$program" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$program: $missing"
done
[ "$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/orv-player" --version)" = "orv-player $version" ] ||
    fail "orv-player --version"
"$root/usr/bin/orv-cli" --help >/dev/null 2>&1 || fail "orv-cli --help"
echo "ok: $(basename "$deb")"
