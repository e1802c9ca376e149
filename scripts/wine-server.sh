# shellcheck shell=bash
# Gives a Wine server an owner. It detaches itself from the terminal, so no Ctrl-C reaches it.

# Ends the server of WINEPREFIX with all its programs, and waits until it is gone.
end_wine_server() {
    wineserver -k || true # there may be none
    wineserver -w
}

# own_wine_server PREFIX makes that the WINEPREFIX of the calling subshell, and ends its server however the subshell
# ends. One that is there already is ended now: it is left of a killed run, or is just leaving.
own_wine_server() {
    export WINEPREFIX=$1
    trap 'exit 130' INT # Wine would swallow it
    trap 'trap "" INT; end_wine_server' EXIT
    end_wine_server
}
