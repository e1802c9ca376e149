# shellcheck shell=bash
# Gives a Wine server an owner. It detaches itself from the terminal, so no Ctrl-C reaches it.

# Ends the server of WINEPREFIX with all its programs, and waits until it is gone.
end_wine_server() {
    wineserver -k || true # there may be none
    wineserver -w
}

# own_wine_server PREFIX makes that the WINEPREFIX of the calling subshell, and ends its server when the subshell ends.
# A prefix serves one run at a time, so a server that is there already is left of a killed run, or is just leaving.
# It is ended now.
own_wine_server() {
    export WINEPREFIX=$1
    trap 'exit 130' INT  # Wine would swallow it
    trap 'exit 131' QUIT # it would bypass the EXIT trap
    trap 'trap "" INT; end_wine_server' EXIT
    end_wine_server
}
