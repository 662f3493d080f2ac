#!/usr/bin/env bash
# The Debian package as an IT person meets it: built from this build by
# CPack, checked by lintian, installed with dpkg -i, a suite created with the
# installed qv310-suite, the installed program started on it from the menu
# command under Xvfb and closed, the menu entry and AppStream data validated,
# the first start without a suite, and the package purged leaving no file.
# usage: package_test.sh BUILD-DIR APP-ID
set -euo pipefail

BUILD=$1
APP_ID=$2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo -n"
WORK=$(mktemp -d /tmp/qv310-package.XXXXXX)
XVFB=""
INSTALLED=0

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cleanup() {
    [ -z "$XVFB" ] || kill "$XVFB" 2>/dev/null || true
    if [ "$INSTALLED" = 1 ]; then
        $SUDO dpkg --purge qv310 >/dev/null 2>&1 || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# dpkg takes one caller at a time; another installation may be running.
dpkg_retry() {
    local i
    for i in $(seq 1 60); do
        if $SUDO dpkg "$@" >"$WORK/dpkg.log" 2>&1; then
            return 0
        fi
        grep -qi "lock" "$WORK/dpkg.log" || { cat "$WORK/dpkg.log" >&2; return 1; }
        sleep 5
    done
    cat "$WORK/dpkg.log" >&2
    return 1
}

echo "== building the package"
(cd "$BUILD" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1) ||
    { cat "$WORK/cpack.log" >&2; fail "cpack"; }
DEB=$(ls "$WORK"/out/qv310_*.deb)
dpkg-deb --field "$DEB"
dpkg-deb --contents "$DEB"

echo "== lintian"
STATUS=0
lintian --fail-on error --display-level ">=warning" "$DEB" >"$WORK/lintian.log" 2>&1 || STATUS=$?
grep -v "running with root privileges" "$WORK/lintian.log" || true
[ "$STATUS" = 0 ] || fail "lintian reports errors"

echo "== installing"
if dpkg-query -W -f='${Status}' qv310 2>/dev/null | grep -q "installed"; then
    dpkg_retry --purge qv310 || fail "a qv310 left from before cannot be removed"
fi
# What of the package's paths the machine has before it comes (/usr/bin ...).
dpkg-deb --fsys-tarfile "$DEB" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/$\|^$' \
    >"$WORK/paths"
while read -r path; do
    [ -e "$path" ] || [ -L "$path" ] && echo "$path"
done <"$WORK/paths" >"$WORK/before" || true
INSTALLED=1
dpkg_retry -i "$DEB" || fail "dpkg -i"
dpkg -L qv310 | grep -v '^/\.$' >"$WORK/files"
for f in /usr/bin/qv310 /usr/bin/qv310-suite /usr/bin/qv310-generate /usr/bin/qv310-report \
    /usr/libexec/qv310/QV310 /usr/share/man/man1/qv310-report.1.gz \
    /usr/share/qv310/ZEDOZ.MDB /usr/share/man/man1/qv310.1.gz /usr/share/man/man1/qv310-suite.1.gz \
    /usr/share/man/man1/qv310-generate.1.gz "/usr/share/applications/$APP_ID.desktop" \
    "/usr/share/metainfo/$APP_ID.metainfo.xml" "/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg" \
    "/usr/share/icons/hicolor/48x48/apps/$APP_ID.png" /usr/share/doc/qv310/copyright \
    /usr/share/doc/qv310/changelog.gz; do
    grep -qx "$f" "$WORK/files" || fail "the package lacks $f"
done

echo "== menu entry and AppStream data"
desktop-file-validate "/usr/share/applications/$APP_ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"

echo "== a suite from the installed tools, the program from the menu command"
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QV310_SUITE QV310_USER
SUITE="$WORK/suite"
/usr/bin/qv310-suite create "$SUITE" || fail "qv310-suite create"
/usr/bin/qv310-suite install "$SUITE" || fail "qv310-suite install"
/usr/bin/qv310-suite handover "$SUITE" --user ADMIN || fail "qv310-suite handover"
cmp /usr/libexec/qv310/QV310 "$SUITE/EXE/QV310" || fail "the suite's program is not the installed one"

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.2; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$WORK/display")"

# The window named NAME, waited for up to a minute.
window() {
    timeout 60 xdotool search --sync --name "^$1\$" 2>/dev/null | head -n 1
}

qv310 >"$WORK/program.log" 2>&1 &
PROGRAM=$!
SCREEN=$(window fmQV310) || true
[ -n "$SCREEN" ] || { cat "$WORK/program.log" >&2; fail "no program window"; }
[ "$(readlink "/proc/$PROGRAM/exe")" = "$SUITE/EXE/QV310" ] ||
    fail "the window is not the suite's program: $(readlink "/proc/$PROGRAM/exe")"
xdotool windowfocus --sync "$SCREEN" key --delay 50 alt+z
QUESTION=$(window "票券發行作業") || true
[ -n "$QUESTION" ] || fail "no exit question"
xdotool windowfocus --sync "$QUESTION" key Return
STATUS=0
wait "$PROGRAM" || STATUS=$?
[ "$STATUS" = 0 ] || { cat "$WORK/program.log" >&2; fail "the program ended with $STATUS"; }
[ ! -s "$SUITE/LOG/QV310.ERR" ] || { cat "$SUITE/LOG/QV310.ERR" >&2; fail "errors logged"; }
echo "the program showed its screen and ended with 0"

echo "== the first start without a suite"
export HOME="$WORK/newcomer"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME"
qv310 >"$WORK/first.log" 2>&1 &
PROGRAM=$!
BOX=$(window "票券發行作業") || true
[ -n "$BOX" ] || { cat "$WORK/first.log" >&2; fail "no first-run message"; }
xdotool windowfocus --sync "$BOX" key Escape
STATUS=0
wait "$PROGRAM" || STATUS=$?
[ "$STATUS" = 1 ] || fail "the first start without a suite ended with $STATUS"
[ ! -e "$XDG_DATA_HOME/qv310" ] || fail "declining the demo suite still made one"
echo "the first start said what to do and made nothing"

echo "== removing"
dpkg_retry --purge qv310 || fail "dpkg --purge"
INSTALLED=0
# Every path the package had that the machine did not have before is gone.
while read -r path; do
    find "$path" -maxdepth 0 2>/dev/null || true
done <"$WORK/files" | sort >"$WORK/after"
LEFT=$(sort "$WORK/before" | comm -13 - "$WORK/after")
[ -z "$LEFT" ] || fail "left behind: $LEFT"
echo "nothing left behind"
echo "package test passed"
