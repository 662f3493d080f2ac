#!/usr/bin/env bash
# Takes the AppStream screenshots from the built program on a fresh demo
# suite under Xvfb at 1280x800: issue-screen.png (every demo batch listed),
# ticket-lookup.png (ticket GT00050 looked up), stock-report.png (the stock
# report's preview). Needs a build (scripts/run or scripts/test made one) and
# ImageMagick's import (Debian package imagemagick).
# usage: packaging/screenshots/take.sh [BUILD-DIR]
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${1:-$HERE/../../build}
WORK=$(mktemp -d /tmp/qv310-screenshots.XXXXXX)
PIDS=()
cleanup() {
    # The program before its display.
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; sleep 0.5; done
    rm -rf "$WORK"
}
trap cleanup EXIT

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
"$BUILD/tools/suite/qv310-suite" create "$WORK/suite"
"$BUILD/tools/suite/qv310-suite" install "$WORK/suite" --exe "$BUILD/src/QV310" \
    --catalog "$BUILD/catalog/ZEDOZ.MDB"
"$BUILD/tools/suite/qv310-suite" handover "$WORK/suite" --user ADMIN

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
exec 3>&-
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.2; done
export DISPLAY=":$(head -n 1 "$WORK/display")"

window() { timeout 60 xdotool search --sync --name "^$1\$" | head -n 1; }
shot() { sleep 2; import -window root "$HERE/$1"; echo "== $HERE/$1"; }

"$WORK/suite/EXE/QV310" &
PIDS+=($!)
SCREEN=$(window fmQV310)
sleep 1
# Every batch: the query screen with its store field emptied.
xdotool windowfocus --sync "$SCREEN" key --delay 50 alt+q
QUERY=$(window "查詢條件輸入")
xdotool windowfocus --sync "$QUERY" key --delay 80 Tab Tab ctrl+a BackSpace alt+y
shot issue-screen.png

xdotool windowfocus --sync "$SCREEN" key ctrl+f
LOOKUP=$(window "票號查詢")
xdotool windowfocus --sync "$LOOKUP" type --delay 80 GT00050
xdotool key Return
shot ticket-lookup.png
xdotool key Escape

# The stock report's button on the browse page, bottom right.
xdotool mousemove 1105 724 click 1
window "報表預覽畫面" >/dev/null
shot stock-report.png
