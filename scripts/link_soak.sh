#!/usr/bin/env bash
# The tournament link left to run as a shared one would: a server and two clients on loopback
# with a secret, any of them killed with SIGKILL now and then and started again (the server
# with --continue, the clients with --wait). At the end the server's tables must equal those of
# one organiser playing the same deterministic brains alone, every game counted once, and every
# record of it in the server's folder.
#
# usage: scripts/link_soak.sh [GAMES [KILLS]]     (defaults: 6 games a pair, 6 kills)
# env:   KORVANE_BIN  folder of korvane-cli and the test brains (default build/ci/bin)
#        SOAK_DIR     work folder (default: a new temporary one, removed when all is well)
#        SOAK_SEED    seed of the kill moments and victims (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."

games=${1:-6}
kills=${2:-6}
bin=$(cd "${KORVANE_BIN:-build/ci/bin}" && pwd)
RANDOM=${SOAK_SEED:-1}
work=${SOAK_DIR:-$(mktemp -d /tmp/korvane-link-soak.XXXXXX)}
mkdir -p "$work"
brains=pbrain-test-slow,pbrain-test-instant,pbrain-korvane,pbrain-test-occupied
pairs=6
total=$((pairs * games))
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
head -c 32 /dev/urandom | base64 >"$work/link.secret"
chmod 600 "$work/link.secret"
printf '[General]\nLinkSecret=link.secret\nLinkSilence=10\n' >"$work/Brondel.cfg"

fail() {
    echo "link soak: FAILED: $*" >&2
    echo "link soak: the run is kept in $work" >&2
    kill -KILL "${pids[@]}" 2>/dev/null || true
    exit 1
}

# With EXEC=exec (in a background subshell) the organiser takes the subshell's place, so that
# the kill below reaches the organiser itself and not a shell that waits for it.
cli() {
    ${EXEC:-} env PATH="$bin:$PATH" KORVANE_TEST_DELAY_MS=15 "$bin/korvane-cli" "$@" --home "$work" \
        --brains "$brains" --games "$games" --move-timeout 5 </dev/null
}

declare -A pids
start() {
    local who=$1
    case $who in
    server)
        local resume=()
        [[ -e "$work/Linked/Brondel.trn" ]] && resume=(--continue)
        EXEC=exec cli server "${resume[@]}" --port "$port" --dir Linked >>"$work/server.out" 2>>"$work/server.err" &
        ;;
    *) EXEC=exec cli client --port "$port" --dir "$who" --wait 120 >>"$work/$who.out" 2>>"$work/$who.err" & ;;
    esac
    pids[$who]=$!
}

echo "link soak: $total games, $kills kills, in $work"
started=$(date +%s)
cli tournament --dir Alone >"$work/alone.out" 2>"$work/alone.err" || fail "the organiser alone failed"

start server
sleep 1
start C1
start C2
for ((k = 1; k <= kills; ++k)); do
    sleep $((1 + RANDOM % 4)).$((RANDOM % 10))
    victims=(server C1 C2)
    victim=${victims[RANDOM % 3]}
    kill -0 "${pids[server]}" 2>/dev/null || break
    kill -KILL "${pids[$victim]}" 2>/dev/null || true
    wait "${pids[$victim]}" 2>/dev/null || true
    echo "link soak: kill $k: $victim"
    start "$victim"
done

# The last server runs to the end; a client that ended early is started again while it runs.
for _ in $(seq 600); do
    kill -0 "${pids[server]}" 2>/dev/null || break
    for c in C1 C2; do kill -0 "${pids[$c]}" 2>/dev/null || start "$c"; done
    sleep 1
done
status=0
wait "${pids[server]}" || status=$?
[[ $status -eq 0 ]] || fail "the server ended with status $status: $(tail -3 "$work/server.err")"
for c in C1 C2; do wait "${pids[$c]}" 2>/dev/null || true; done
# A server killed after its last save but before its last line is resumed over a finished
# tournament, and says so; the counters below tell whether every game is in.
grep -q "tournament finished: $total games" "$work/server.out" \
    || grep -q "is finished already" "$work/server.err" \
    || fail "the server did not count $total games"

# The brains' counters without the clock's values, section by section.
counters() {
    awk '{ sub(/\r$/, "") } /^\[/ { section = $0; next } section != "[General]" && section != "[Link]" \
        && $0 !~ /^(ThinkTime|MaxThink)=/ { print section " " $0 }' "$1" | sort
}
diff <(counters "$work/Alone/Brondel.trn") <(counters "$work/Linked/Brondel.trn") >"$work/diff.txt" \
    || fail "the tables differ from one organiser's: $(head -5 "$work/diff.txt")"
records=$(ls "$work/Linked" | grep -c '\.rec$' || true)
((records == total)) || fail "$records records in the server's folder for $total games"
echo "link soak: passed in $(($(date +%s) - started)) s"
[[ -n "${SOAK_DIR:-}" ]] || rm -rf "$work"
