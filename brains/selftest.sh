#!/usr/bin/env bash
# Talks to the built brains through their real protocols and checks what they answer.
# Usage: brains/selftest.sh [bin folder]   (default: build/brains/bin under the repository)
set -uo pipefail

bin="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/brains/bin}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

pass() { checks=$((checks + 1)); }
fail() { checks=$((checks + 1)); failures=$((failures + 1)); echo "FAIL: $*"; }

# expect NAME ACTUAL EXPECTED: exact comparison of two texts (CR shown as \r on failure).
expect() {
    if [[ "$2" == "$3" ]]; then pass; else
        fail "$1"; printf '  expected: %q\n  actual:   %q\n' "$3" "$2"; fi
}

# talk BRAIN INPUT [env...]: feeds INPUT (printf format) to a pipe brain, prints its output.
talk() {
    local brain="$1" input="$2"; shift 2
    printf "$input" | env "$@" timeout 10 "$bin/$brain"
}

now_ms() { date +%s%3N; }

START='START 20\r\nINFO timeout_match 300000\r\nINFO timeout_turn 1000\r\nINFO max_memory 83886080\r\nINFO game_type 2\r\nINFO folder C:\\Data aplikac\355\r\n'
OWN_FOUR='BOARD\r\n3,10,1\r\n4,10,1\r\n5,10,1\r\n6,10,1\r\n3,3,2\r\n3,4,2\r\n3,5,2\r\nDONE\r\n'
OPP_FOUR='BOARD\r\n3,10,2\r\n4,10,2\r\n5,10,2\r\n6,10,2\r\n2,10,1\r\n3,4,1\r\n12,12,1\r\nDONE\r\n'

check_korvane() {
    local out
    out="$(talk pbrain-korvane "${START}ABOUT\r\nBEGIN\r\n")"
    expect "korvane start, about, opening" "$out" \
        $'OK\r\nname="pbrain-korvane", version="1.0", author="Korvane", country="CZ"\r\n10,10\r'
    out="$(talk pbrain-korvane "${START}${OWN_FOUR}")"
    expect "korvane completes its own five" "$out" $'OK\r\n2,10\r'
    out="$(talk pbrain-korvane "${START}${OPP_FOUR}")"
    expect "korvane blocks the opponent's five" "$out" $'OK\r\n7,10\r'
    out="$(talk pbrain-korvane "${START}RECTSTART 20,15\r\nFOO bar\r\nTURN 10,10\r\nTAKEBACK 10,10\r\nRESTART\r\nEND\r\nABOUT\r\n")"
    local lines; mapfile -t lines <<<"$out"
    expect "korvane rect/unknown" "${lines[1]}${lines[2]}" \
        $'ERROR rectangular boards are not supported\rUNKNOWN FOO bar\r'
    [[ "${lines[3]}" =~ ^[0-9]+,[0-9]+$'\r'$ ]] && pass || fail "korvane answers TURN with a move: ${lines[3]}"
    expect "korvane takeback, restart, END stops reading" "${lines[4]}${lines[5]}${#lines[@]}" $'OK\rOK\r6'
    # LF alone and CR alone end lines too.
    out="$(talk pbrain-korvane 'START 20\nBEGIN\n')"
    expect "korvane reads LF lines" "$out" $'OK\r\n10,10\r'
    out="$(talk pbrain-korvane 'START 20\rBEGIN\r')"
    expect "korvane reads CR lines" "$out" $'OK\r\n10,10\r'
    local game="${START}TURN 10,10\r\nTURN 11,11\r\nTURN 9,12\r\nTURN 12,9\r\nTURN 8,8\r\n"
    local first second
    first="$(talk pbrain-korvane "$game")"; second="$(talk pbrain-korvane "$game")"
    expect "korvane repeats itself on the same game" "$first" "$second"
    out="$(talk pbrain-korvane "${START}TURN 10,10\r\nTURN 10,10\r\n")"
    [[ "$out" == *"ERROR"* ]] && pass || fail "korvane refuses a TURN on a taken cell"
}

check_simple_test_brains() {
    local out
    out="$(talk pbrain-test-instant "${START}BEGIN\r\nTURN 11,11\r\n")"
    expect "instant" "$out" $'OK\r\n10,10\r\n11,10\r'
    out="$(talk pbrain-test-refuse-start "${START}")"
    expect "refuse-start" "$out" $'ERROR no\r'
    out="$(talk pbrain-test-garbage "${START}BEGIN\r\n")"
    expect "garbage" "$out" $'OK\r\nhello world\r'
    out="$(talk pbrain-test-nomove "${START}BEGIN\r\n")"
    expect "nomove" "$out" $'OK\r\n-1,-1\r'
    out="$(talk pbrain-test-occupied "${START}BEGIN\r\nTURN 11,11\r\n")"
    expect "occupied repeats its own stone" "$out" $'OK\r\n10,10\r\n10,10\r'
    out="$(talk pbrain-test-occupied "${START}TURN 3,4\r\n")"
    expect "occupied repeats the opponent's stone" "$out" $'OK\r\n3,4\r'
    out="$(talk pbrain-test-suggest "${START}BEGIN\r\nPLAY 4,5\r\n")"
    expect "suggest" "$out" $'OK\r\nSUGGEST 10,10\r\n4,5\r'
    out="$(talk pbrain-test-longline "${START}BEGIN\r\n")"
    expect "longline" "$out" "OK"$'\r\n'"DEBUG $(printf 'x%.0s' $(seq 294))"$'\r\n10,10\r'
    out="$(talk pbrain-test-lf "${START}BEGIN\r\n" | od -An -c | tr -s ' ')"
    expect "lf line ends" "$out" ' O K \n 1 0 , 1 0 \n'
    out="$(talk pbrain-test-cr "${START}BEGIN\r\n" | od -An -c | tr -s ' ')"
    expect "cr line ends" "$out" ' O K \r 1 0 , 1 0 \r'
    out="$(talk pbrain-test-crlf "${START}BEGIN\r\n" | od -An -c | tr -s ' ')"
    expect "crlf line ends" "$out" ' O K \r \n 1 0 , 1 0 \r \n'
    out="$(talk pbrain-test-chatty "${START}BEGIN\r\nPLAY 10,10\r\n" | grep -vc '^MESSAGE \|^DEBUG ')"
    expect "chatty answers among its messages" "$out" "3"
    out="$(talk pbrain-test-chatty "${START}" | head -2)"
    expect "chatty talks before its start answer" "$out" \
        $'MESSAGE chatty brain is about to answer\r\nDEBUG chatty brain internals\r'
    out="$(talk pbrain-test-random "${START}BEGIN\r\nTURN 0,0\r\n" KORVANE_TEST_SEED=7)"
    expect "random repeats itself with a seed" "$out" \
        "$(talk pbrain-test-random "${START}BEGIN\r\nTURN 0,0\r\n" KORVANE_TEST_SEED=7)"
    out="$(talk pbrain-test "${START}ABOUT\r\n")"
    expect "bare pbrain-test is the instant brain" "$out" \
        $'OK\r\nname="pbrain-test", version="1.0", author="Korvane", country="CZ"\r'
}

check_timed_test_brains() {
    local out start elapsed
    start=$(now_ms); out="$(talk pbrain-test-slow "${START}BEGIN\r\n")"; elapsed=$(($(now_ms) - start))
    expect "slow" "$out" $'OK\r\n10,10\r'
    ((elapsed >= 300)) && pass || fail "slow took only ${elapsed} ms"
    start=$(now_ms); talk pbrain-test-slow "${START}BEGIN\r\n" KORVANE_TEST_DELAY_MS=0 >/dev/null
    elapsed=$(($(now_ms) - start))
    ((elapsed < 300)) && pass || fail "KORVANE_TEST_DELAY_MS=0 still took ${elapsed} ms"
    start=$(now_ms); talk pbrain-test-instant "${START}" KORVANE_TEST_START_DELAY_MS=400 >/dev/null
    elapsed=$(($(now_ms) - start))
    ((elapsed >= 400)) && pass || fail "start delay took only ${elapsed} ms"
    start=$(now_ms); out="$(talk pbrain-test-split "${START}BEGIN\r\n")"; elapsed=$(($(now_ms) - start))
    expect "split joins up" "$out" $'OK\r\n10,10\r'
    ((elapsed >= 60)) && pass || fail "split wrote its pieces within ${elapsed} ms"
}

check_stuck_test_brains() {
    local out status
    out="$(talk pbrain-test-hang "${START}BEGIN\r\nABOUT\r\nEND\r\n")"
    expect "hang answers everything but the move" "$out" \
        $'OK\r\nname="pbrain-test-hang", version="1.0", author="Korvane", country="CZ"\r'
    printf "${START}BEGIN\r\n" | timeout 1 "$bin/pbrain-test-hang" >/dev/null; status=$?
    expect "hang stays after its input ends" "$status" "124"
    printf "${START}BEGIN\r\n" | timeout 10 "$bin/pbrain-test-crash" >"$work/crash.out"; status=$?
    expect "crash exit status" "$status" "3"
    expect "crash answers the start" "$(cat "$work/crash.out")" $'OK\r'
    out="$( (printf "${START}BEGIN\r\n"; sleep 2) | timeout 1 "$bin/pbrain-test-flood" | head -c 200000 | tail -c +5 | tr -d x | wc -c)"
    expect "flood writes one endless line" "$out" "0"
    out="$( (printf "${START}BEGIN\r\n"; sleep 2) | timeout 0.5 "$bin/pbrain-test-message-flood" | grep -c '^MESSAGE still thinking')"
    ((out >= 5)) && pass || fail "message-flood wrote only $out messages in 0.5 s"
}

check_memhog() {
    local out pid rss
    (printf "${START}BEGIN\r\n"; sleep 3) | env KORVANE_TEST_MEMHOG_MB=64 "$bin/pbrain-test-memhog" >"$work/memhog.out" &
    sleep 1.5
    pid="$(pgrep -n -f "$bin/pbrain-test-memhog")"
    rss="$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)"
    ((rss >= 64 * 1024)) && pass || fail "memhog resident memory is ${rss} kB"
    wait
    expect "memhog answers" "$(cat "$work/memhog.out")" $'OK\r\n10,10\r'
}

# file_dir NAME: a folder with an empty board where the brain plays "o" after the centre stone.
file_dir() {
    local dir="$work/$1"; mkdir -p "$dir"
    for y in $(seq 0 19); do
        if ((y == 10)); then printf -- '----------x---------\r\n'; else printf -- '--------------------\r\n'; fi
    done >"$dir/Plocha.dat"
    printf '1\r\n2147483647\r\n' >"$dir/TimeOuts.dat"
    printf 'o\r\n' >"$dir/Tah.dat"
    echo "$dir"
}

check_file_brains() {
    local dir status
    dir="$(file_dir korvane)"; (cd "$dir" && "$bin/korvane-filebrain")
    grep -qE $'^[0-9]+,[0-9]+\r$' "$dir/tah.dat" && pass || fail "korvane-filebrain answer: $(cat "$dir/tah.dat")"
    expect "korvane-filebrain keeps Tah.dat" "$(cat "$dir/Tah.dat")" $'o\r'
    expect "korvane-filebrain leaves no temporary file" "$(ls "$dir")" $'Plocha.dat\nTah.dat\nTimeOuts.dat\ntah.dat'
    dir="$(file_dir fourline)"
    sed -i '4s/^-----/-xxxx/' "$dir/Plocha.dat"; printf 'x\r\n' >"$dir/Tah.dat"
    (cd "$dir" && "$bin/korvane-filebrain")
    expect "korvane-filebrain completes five" "$(cat "$dir/tah.dat")" $'0,3\r'
    dir="$(file_dir broken)"; rm "$dir/Plocha.dat"
    (cd "$dir" && "$bin/korvane-filebrain" 2>/dev/null); status=$?
    expect "korvane-filebrain without a board" "$status:$(ls "$dir" | grep -c '^tah')" "2:0"
    dir="$(file_dir instant)"; (cd "$dir" && "$bin/filetest-instant")
    expect "filetest-instant" "$(cat "$dir/tah.dat")" $'9,9\r'
    dir="$(file_dir bad)"; (cd "$dir" && "$bin/filetest-bad")
    expect "filetest-bad" "$(cat "$dir/tah.dat")" $'10;10\r'
    dir="$(file_dir noanswer)"; (cd "$dir" && "$bin/filetest-noanswer"); status=$?
    expect "filetest-noanswer" "$status:$(ls "$dir" | grep -c '^tah')" "0:0"
    dir="$(file_dir message)"; (cd "$dir" && "$bin/filetest-message")
    expect "filetest-message" "$(cat "$dir/tah.dat" "$dir/msg.dat")" $'9,9\r\nthinking hard\r'
    dir="$(file_dir hang)"; (cd "$dir" && timeout 1 "$bin/filetest-hang"); status=$?
    expect "filetest-hang" "$status" "124"
    dir="$(file_dir memhog)"
    (cd "$dir" && KORVANE_TEST_MEMHOG_MB=32 /usr/bin/time -f %M -o "$work/memhog.kb" "$bin/filetest-memhog")
    (($(cat "$work/memhog.kb") >= 32 * 1024)) && pass || fail "filetest-memhog peak $(cat "$work/memhog.kb") kB"
    expect "filetest-memhog answers" "$(cat "$dir/tah.dat")" $'9,9\r'
}

check_korvane
check_simple_test_brains
check_timed_test_brains
check_stuck_test_brains
check_memhog
check_file_brains
echo "$checks checks, $failures failed"
((failures == 0))
