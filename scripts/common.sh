# shellcheck shell=bash
# What the scripts share. Sourcing it changes to the root of the project.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# shellcheck source=scripts/wine-server.sh
source scripts/wine-server.sh

# Ctrl-C ends the script even if the running command catches it in order to clean up.
trap 'trap - INT; kill -INT $$' INT

heading() {
    printf '\n== %s\n' "$*"
}

# usage ARGUMENTS ends the script.
usage() {
    echo "usage: scripts/${0##*/}${1:+ $1}" >&2
    exit 2
}

# Installs those of the named Debian packages that are missing.
require_packages() {
    local package missing=() elevate=()
    for package; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    heading "Installing ${missing[*]}"
    if ((EUID != 0)); then
        elevate=(sudo)
        command -v sudo >/dev/null || {
            echo "There is no sudo here. As root, run: apt-get install --no-install-recommends ${missing[*]}" >&2
            return 1
        }
    fi
    "${elevate[@]}" apt-get update -qq
    "${elevate[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

require_toolchain() {
    require_packages g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 cmake ninja-build doctest-dev wine wine64
}

# configure PRESET. Of CMake's output, only warnings and errors are shown.
configure() {
    cmake --preset "$1" >/dev/null
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    heading "Building $preset"
    configure "$preset"
    cmake --build --preset "$preset" ${1:+--target "$@"} >"build/$preset/build.log" || {
        cat "build/$preset/build.log"
        return 1
    }
}

# run_windows PRESET [PROGRAM [ARGUMENT...]]
run_windows() {
    local preset=$1
    shift
    scripts/wine-run "${preset%%-*}" "$PWD/build/$preset/wine" "$@"
}

# with_wine PRESET COMMAND [ARGUMENT...] runs a command while one Wine server, started for it and ended after it, serves
# the preset's own prefix. Without -p, a server leaves whenever no program runs, and one that connects just then dies.
# The server and Wine's services are started away from the command's output: they would keep a pipe open.
with_wine() (
    local preset=$1
    shift
    own_wine_server "$PWD/build/$preset/wine"
    run_windows "$preset" || exit
    { wineserver -p && run_windows "$preset" cmd /c exit; } >"build/$preset/wine.log" 2>&1 </dev/null || {
        cat "build/$preset/wine.log"
        exit 1
    }
    "$@"
)
