#!/usr/bin/env bash
# A tournament of misbehaving brains left to run as an unattended one would: brains that crash,
# hang, flood the pipe or the log, leave daemons, hold memory themselves or in a child; the
# organiser is killed with SIGKILL now and then and continued. At the end no process of the run
# may be left, the organiser's memory and descriptors must have stayed flat, every match must be
# credited once and every game scored once, and both state files must load and be identical.
#
# usage: scripts/soak.sh [GAMES [KILLS]]      (defaults: 1000 games, 5 kills)
# env:   KORVANE_BIN  folder of korvane-cli and the test brains (default build/ci/bin; a
#                     sanitizer build works the same)
#        SOAK_DIR     work folder (default: a new temporary one, removed when all is well)
#        SOAK_SEED    seed of the kill moments (default 1)
#        SOAK_GRANDCHILD_KILLS  1: each kill waits (up to 30 s after its moment) until a brain has
#                     a process of its own alive (a child or a detached daemon), so that every
#                     kill tests that nothing a brain started outlives the organiser
set -euo pipefail
cd "$(dirname "$0")/.."

games=${1:-1000}
kills=${2:-5}
bin=$(cd "${KORVANE_BIN:-build/ci/bin}" && pwd)
seed=${SOAK_SEED:-1}
work=${SOAK_DIR:-$(mktemp -d /tmp/korvane-soak.XXXXXX)}
mkdir -p "$work"
tag="korvane-soak-$$-$RANDOM"
RANDOM=$seed

brains=(pbrain-test-instant pbrain-test-suggest pbrain-test-lf pbrain-test-crash pbrain-test-hang
    pbrain-test-message-flood pbrain-test-daemon pbrain-test-memhog pbrain-test-flood
    pbrain-test-memhog-child)
count=${#brains[@]}
pairs=$((count * (count - 1) / 2))
per_pair=$(((games + pairs - 1) / pairs))
total=$((pairs * per_pair))
roster=$(IFS=,; echo "${brains[*]}")
folder="$work/T"

fail() {
    echo "soak: FAILED: $*" >&2
    echo "soak: the run is kept in $work" >&2
    exit 1
}

# Processes that carry the run's tag in their environment: the organiser, its brains and
# whatever they started, however they detached.
tagged() {
    grep -l -s -a "SOAK_TAG=$tag" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}

# Processes a brain started (children and daemons), found from the organiser down, as a scan
# of every process is too slow to see them in their short lives: a brain's children, and the
# processes the organiser adopted (it is the subreaper) that are neither brains nor its keeper
# (they lead sessions of their own) nor in its own session (a brain before its own session).
children_of() {
    cat /proc/"$1"/task/*/children 2>/dev/null || true
}
grandchildren() {
    local child grandchild sid own
    own=$(awk '{ print $6 }' "/proc/$organiser_pid/stat" 2>/dev/null) || return 0
    for child in $(children_of "$organiser_pid"); do
        sid=$(awk '{ print $6 }' "/proc/$child/stat" 2>/dev/null) || continue
        [[ -n "$sid" && "$sid" != "$child" && "$sid" != "$own" ]] && echo "$child"
        for grandchild in $(children_of "$child"); do echo "$grandchild"; done
    done
    return 0
}

# One organiser run in the background: continue when a state exists, else a new tournament.
organiser_pid=
start_organiser() {
    local command=tournament
    [[ -e "$folder/Brondel.trn" || -e "$folder/BrondelBck.trn" ]] && command=continue
    env SOAK_TAG="$tag" PATH="$bin:$PATH" KORVANE_TEST_FLOOD_PAUSE_MS=0 KORVANE_TEST_MEMHOG_MB=120 \
        "$bin/korvane-cli" "$command" --home "$work" --dir T --brains "$roster" --games "$per_pair" \
        --move-timeout 1 --tolerance 0 --game-timeout off --memory 60 \
        </dev/null >>"$work/organiser.out" 2>>"$work/organiser.err" &
    organiser_pid=$!
}

# Resident memory (kB) and open descriptors of the organiser, one sample a line.
sample() {
    local rss fds
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 0
    fds=$(ls "/proc/$1/fd" 2>/dev/null | wc -l) || return 0
    [[ -n "$rss" ]] && echo "$rss $fds"
}

echo "soak: $total games ($count brains, $per_pair a pair), $kills kills, in $work"
started=$(date +%s)

# The killed runs: each is stopped by SIGKILL at a random moment after 2 to 8 seconds.
for ((k = 1; k <= kills; ++k)); do
    start_organiser
    sleep $((2 + RANDOM % 7)).$((RANDOM % 10))
    during=""
    if [[ "${SOAK_GRANDCHILD_KILLS:-0}" == 1 ]]; then
        for _ in $(seq 1000); do
            found=$(grandchildren | wc -l)
            ((found > 0)) && { during=" while $found process(es) that brains started were alive"; break; }
            kill -0 "$organiser_pid" 2>/dev/null || break
            sleep 0.03
        done
    fi
    if ! kill -0 "$organiser_pid" 2>/dev/null; then
        wait "$organiser_pid" || true
        break
    fi
    kill -KILL "$organiser_pid"
    wait "$organiser_pid" 2>/dev/null || true
    echo "soak: kill $k of the organiser$during"
    # Its brains go with it; give them a moment before the next run starts beside them.
    for _ in $(seq 50); do [[ -z "$(tagged)" ]] && break; sleep 0.1; done
    [[ -z "$(tagged)" ]] || fail "after kill $k these processes of the run are left: $(tagged | tr '\n' ' ')"
    for file in Brondel.trn BrondelBck.trn; do
        if [[ -e "$folder/$file" ]]; then
            "$bin/korvane-cli" load --home "$work" --dir T >/dev/null 2>"$work/load.err" \
                || fail "after kill $k $file does not load: $(cat "$work/load.err")"
        fi
    done
done

# The last run goes to the end, watched for its memory and descriptors.
status=0
for attempt in 1 2 3; do
    start_organiser
    : >"$work/samples"
    while kill -0 "$organiser_pid" 2>/dev/null; do
        sample "$organiser_pid" >>"$work/samples"
        sleep 0.5
    done
    status=0
    wait "$organiser_pid" || status=$?
    grep -q "tournament finished" "$work/organiser.out" && break
done
[[ $status -eq 0 ]] || fail "the last run ended with status $status: $(tail -3 "$work/organiser.err")"
grep -q "tournament finished: $total games" "$work/organiser.out" || fail "the tournament did not finish"

# A sanitizer build reports what it finds on standard error and may end the run there: any such
# report fails the soak, even when a later attempt finished the tournament.
if grep -a -E "ERROR: (Address|Leak|Thread)Sanitizer|runtime error:" "$work/organiser.err" >"$work/sanitizer.err"; then
    fail "the organiser's sanitizer reported: $(head -3 "$work/sanitizer.err")"
fi

# Nothing of the run is left.
for _ in $(seq 100); do [[ -z "$(tagged)" ]] && break; sleep 0.1; done
[[ -z "$(tagged)" ]] || fail "processes of the run are left: $(tagged | tr '\n' ' ')"

# Flat memory and descriptors: after the first seconds, the last samples are no higher than the
# early ones by more than a margin that no leak over the games would stay within.
lines=$(wc -l <"$work/samples")
if ((lines >= 8)); then
    read -r early_rss early_fds < <(sed -n "$((lines / 4))p" "$work/samples")
    read -r late_rss late_fds < <(tail -1 "$work/samples")
    # A brain's pipes come and go between games: the descriptors are compared at their highest
    # in the second quarter and in the last one, when the same two brains are alive.
    early_fds=$(sed -n "$((lines / 4)),$((lines / 2))p" "$work/samples" | cut -d' ' -f2 | sort -n | tail -1)
    late_fds=$(tail -n "$((lines / 4))" "$work/samples" | cut -d' ' -f2 | sort -n | tail -1)
    max_rss=$(sort -n "$work/samples" | tail -1 | cut -d' ' -f1)
    ((late_fds <= early_fds + 4)) || fail "descriptors grew from $early_fds to $late_fds"
    # The address sanitizer holds freed memory in quarantine (up to 256 MB) before reusing it.
    margin=16384
    grep -q -a __asan_init "$bin/korvane-cli" && margin=$((margin + 300 * 1024))
    ((late_rss <= early_rss * 3 / 2 + margin)) || fail "memory grew from $early_rss kB to $late_rss kB"
    echo "soak: organiser memory $early_rss -> $late_rss kB (peak $max_rss), descriptors $early_fds -> $late_fds"
fi

# Both state files load and are identical.
cmp -s "$folder/Brondel.trn" "$folder/BrondelBck.trn" || fail "the two state files differ"
"$bin/korvane-cli" load --home "$work" --dir T >"$work/load.out" 2>&1 || fail "the state does not load"

# Every match credited once, every game scored once.
awk -v pairs="$pairs" -v per_pair="$per_pair" -v count="$count" '
    BEGIN { FS = "=" }
    { sub(/\r$/, "") }
    /^\[/ { section = $0; player = (section ~ /^\[Hr/); next }
    !player { next }
    $1 == "WinStart" || $1 == "Lose" || $1 == "Tie" { matches += $2 }
    $1 == "WinStartSum" || $1 == "WinNotStartSum" { wins += $2 }
    $1 == "LoseSum" { losses += $2 }
    $1 ~ /^Cell[0-9]+$/ && $2 ~ /^[0-9]+ [0-9]+ [0-9]+$/ {
        split($2, cell, " ")
        if (cell[1] + cell[2] > per_pair) { print "a match of more than " per_pair " games: " section " " $0; bad = 1 }
        cellWins += cell[1]; cells++
    }
    END {
        if (matches != 2 * pairs) { print "matches credited " matches / 2 " times for " pairs " matches"; bad = 1 }
        if (wins != losses) { print wins " games won but " losses " lost"; bad = 1 }
        if (wins != cellWins) { print wins " games won, " cellWins " in the cross table"; bad = 1 }
        if (wins > pairs * per_pair) { print wins " games won of " pairs * per_pair; bad = 1 }
        if (cells != 2 * pairs) { print cells " cross cells for " pairs " matches"; bad = 1 }
        exit bad
    }' "$folder/Brondel.trn" >"$work/count.err" || fail "$(cat "$work/count.err")"
records=$(ls "$folder" | grep -c '\.rec$' || true)
((records == total)) || fail "$records records for $total games"

echo "soak: passed in $(($(date +%s) - started)) s"
[[ -n "${SOAK_DIR:-}" ]] || rm -rf "$work"
