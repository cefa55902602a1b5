# Sourced by the scripts: a Wine prefix of the project's own, and a wineserver started once,
# detached, so that each Wine program starts in milliseconds and CTest never waits on its pipes.
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_start() {
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: preparing $WINEPREFIX" >&2
        setsid wine wineboot -i </dev/null >/dev/null 2>&1 || true
        wineserver -w
    fi
    setsid wineserver -p </dev/null >/dev/null 2>&1 || true
    setsid wine wineboot </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
    wineserver -k 2>/dev/null || true
}
