#!/usr/bin/env bash
# Builds the fuzz targets with clang (in <build>/fuzz) and runs each on a fresh copy of its seed
# corpus for FUZZ_SECONDS seconds (20 by default). Fails on the first finding: a crash, a sanitizer
# report, a leak, a failed check or an input slower than FUZZ_TIMEOUT seconds. Prints one line of
# figures per target.
#   fuzz/smoke.sh [build dir] [target...]      e.g. FUZZ_SECONDS=600 fuzz/smoke.sh build srt vtt
set -euo pipefail
FUZZ=$(cd "$(dirname "$0")" && pwd)
BUILD=$(realpath -m "${1:-$FUZZ/../build}")/fuzz
shift || true
SECONDS_EACH=${FUZZ_SECONDS:-20}
TIMEOUT=${FUZZ_TIMEOUT:-10}

CXX=${FUZZ_CXX:-clang++-14} cmake -S "$FUZZ" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$BUILD" -j2

dictionary() {
    case $1 in
    config_document) echo config ;;
    decode_body) echo decode_body ;;
    stored_records) echo stored ;;
    srt | vtt) echo subtitles ;;
    xmltv_guide) echo xmltv ;;
    m3u_playlist) echo m3u ;;
    *) echo panel ;;
    esac
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(ls "$FUZZ/corpus"))
status=0
passed=0
failed=0
for target in "${targets[@]}"; do
    work=$(mktemp -d "/tmp/orv-fuzz-$target.XXXXXX")
    mkdir "$work/corpus" "$work/artifacts"
    cp "$FUZZ/corpus/$target/"* "$work/corpus/"
    log="$work/log"
    rc=0
    "$BUILD/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -rss_limit_mb=4096 \
        -dict="$FUZZ/dict/$(dictionary "$target").dict" -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" >"$log" 2>&1 || rc=$?
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    stat() { grep -E "^stat::$1:" "$log" | awk '{print $2}'; }
    printf '%-20s rc=%d time=%ss execs=%s exec/s=%s cov=%s ft=%s corpus=%s(%s)\n' "$target" "$rc" \
        "$SECONDS_EACH" "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" \
        "$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")" "$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")" \
        "$(ls "$work/corpus" | wc -l)" "$(du -sh --apparent-size "$work/corpus" | cut -f1)"
    if [ "$rc" -ne 0 ]; then
        echo "fuzz_$target found a fault; its input is in $work/artifacts:" >&2
        grep -E 'ERROR|SUMMARY|check failed|runtime error|Test unit written' "$log" | head -20 >&2
        status=1
        failed=$((failed + 1))
    else
        rm -rf "$work"
        passed=$((passed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
