# Shared by scripts/run, scripts/test and scripts/package: packages and the build.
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
    librsvg2-bin man-db dpkg-dev qt6-qpa-plugins lintian desktop-file-utils appstream
    pgbouncer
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

# build_all [DIR [CMAKE-OPTION...]]: the build folder, $BUILD unless given.
build_all() {
    local dir=${1:-$BUILD}
    shift || true
    echo "== building in $dir"
    # ccache keeps rebuilds of a second work tree or a clean clone short.
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

# start_test_postgres: a private PostgreSQL server on 127.0.0.1:$QV310_PG_PORT
# (55432 when unset) taking $QV310_PG_MAX_CONNECTIONS sessions (200), stopped
# and removed when the script exits; sets
# QV310_TEST_PG and a private ODBC driver registry.
start_test_postgres() {
    PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    PGPORT=${QV310_PG_PORT:-55432}
    PGWORK=$(mktemp -d /tmp/qv310-pg.XXXXXX)
    PGUSER=qv310
    PGPASS=qv310-test
    chown postgres "$PGWORK" 2>/dev/null || true
    mkdir -p "$PGWORK/data" "$PGWORK/sock"
    chown postgres "$PGWORK/data" "$PGWORK/sock" 2>/dev/null || true
    echo "$PGPASS" > "$PGWORK/pw"
    chmod 644 "$PGWORK/pw"

    as_postgres() {
        if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
    }

    stop_server() {
        stop_test_pgbouncer
        as_postgres "$PGBIN/pg_ctl" -D "$PGWORK/data" -m immediate stop >/dev/null 2>&1 || true
        rm -rf "$PGWORK"
    }
    trap stop_server EXIT

    echo "== starting PostgreSQL on 127.0.0.1:$PGPORT"
    as_postgres "$PGBIN/initdb" -D "$PGWORK/data" -U "$PGUSER" --pwfile="$PGWORK/pw" \
        --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
    as_postgres "$PGBIN/pg_ctl" -D "$PGWORK/data" -l "$PGWORK/server.log" -w \
        -o "-p $PGPORT -c listen_addresses=127.0.0.1 -k $PGWORK/sock -c fsync=off -c max_connections=${QV310_PG_MAX_CONNECTIONS:-200}" start >/dev/null

    export QV310_TEST_PG="Server=127.0.0.1;Port=$PGPORT;Uid=$PGUSER;Pwd=$PGPASS"

    # ODBC drivers registered privately, without the driver's per-process trace logs.
    export ODBCSYSINI="$PGWORK/odbc"
    mkdir -p "$ODBCSYSINI"
    cat > "$ODBCSYSINI/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Driver=psqlodbcw.so
CommLog=0
Debug=0

[SQLite3]
Driver=libsqlite3odbc.so

[QV310 SQLite ODBC]
Driver=libsqlite3odbc.so
INI
    touch "$ODBCSYSINI/odbc.ini"
}

# start_test_pgbouncer: a private PgBouncer on 127.0.0.1:$QV310_PGBOUNCER_PORT
# (the server's port + 1 when unset) in front of the server of
# start_test_postgres, in transaction mode with a pool of $QV310_PGBOUNCER_POOL
# (3) server connections per database and user, kept open while a client is
# there and handed out in turn, so consecutive transactions of one client land
# on different sessions. Any role of the server logs in through it (auth_query).
# Sets QV310_TEST_PG_POOLER; stopped with the server.
start_test_pgbouncer() {
    local port=${QV310_PGBOUNCER_PORT:-$((PGPORT + 1))}
    local pool=${QV310_PGBOUNCER_POOL:-3}
    local dir="$PGWORK/pgbouncer"
    mkdir -p "$dir"
    printf '"%s" "%s"\n' "$PGUSER" "$PGPASS" > "$dir/userlist.txt"
    cat > "$dir/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$PGPORT

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $dir/userlist.txt
auth_user = $PGUSER
pool_mode = transaction
default_pool_size = $pool
min_pool_size = $pool
max_client_conn = 400
server_round_robin = 1
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
    chown -R postgres "$dir" 2>/dev/null || true
    chmod 700 "$dir"
    chmod 600 "$dir/userlist.txt" "$dir/pgbouncer.ini"
    echo "== starting PgBouncer on 127.0.0.1:$port (transaction mode, pool of $pool)"
    as_postgres /usr/sbin/pgbouncer -d "$dir/pgbouncer.ini"
    local i
    for i in $(seq 50); do
        [ -s "$dir/pgbouncer.pid" ] && break
        sleep 0.1
    done
    if [ ! -s "$dir/pgbouncer.pid" ]; then
        echo "PgBouncer did not start:" >&2
        cat "$dir/pgbouncer.log" >&2 || true
        return 1
    fi
    export QV310_TEST_PG_POOLER="Server=127.0.0.1;Port=$port;Uid=$PGUSER;Pwd=$PGPASS"
}

stop_test_pgbouncer() {
    local pidfile="$PGWORK/pgbouncer/pgbouncer.pid"
    [ -s "$pidfile" ] || return 0
    local pid
    pid=$(cat "$pidfile")
    kill -INT "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
}
