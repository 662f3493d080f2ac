# Shared by scripts/run and scripts/test: packages and the build.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QV310_BUILD_DIR:-$ROOT/build}

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools
    libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
    libsqlite3-dev libpq-dev sqlite3 unixodbc unixodbc-dev odbc-postgresql libsqliteodbc
    postgresql xvfb xauth poppler-utils fonts-noto-cjk fonts-arphic-uming fonts-arphic-ukai ccache
    python3-xlrd python3-xlwt libspreadsheet-parseexcel-perl libspreadsheet-writeexcel-perl
    gnumeric xdotool dbus at-spi2-core python3-pyatspi
)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "== installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

build_all() {
    echo "== building in $BUILD"
    # ccache keeps rebuilds of a second work tree or a clean clone short.
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
    cmake --build "$BUILD" --parallel "$(nproc)"
}
