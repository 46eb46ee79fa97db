#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs one target,
# or all of them (at most FUZZ_JOBS at a time, default 4), for a given time.
# Usage: scripts/fuzz.sh [target|all] [seconds]   e.g. scripts/fuzz.sh formula 300
# Corpora grow in build-fuzz/corpus/<target>; crashes, hangs and leaks are
# written to build-fuzz/artifacts/ and the target's log to build-fuzz/logs/.
# Crash inputs once found are kept in tests/data/fuzz/<target>/ and every run
# starts from them too. The exit status is not 0 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-all}"
seconds="${2:-60}"
dir=build-fuzz
scripts/setup-deps.sh fuzz
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DPELAM_FUZZ=ON -DPELAM_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir" --target fuzz_all -- -j"${FUZZ_JOBS:-4}"
rm -rf "$dir/seeds"
"$dir/fuzz/make_seeds" "$dir/seeds"
mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/logs"
# The targets' temporary files, removed when the run ends.
PELAM_FUZZ_TMP=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo /tmp )/pelam-fuzz.XXXXXX")
export PELAM_FUZZ_TMP
trap 'rm -rf "$PELAM_FUZZ_TMP"' EXIT

run_one() {
  local t="$1" dict=() max_len=16384
  case "$t" in
    xml_parser) dict=(-dict=fuzz/dict/xml.dict) ;;
    kb_xml) dict=(-dict=fuzz/dict/kb.dict) max_len=65536 ;;
    kb_binary) max_len=65536 ;;
    simpledb_xml | proband_xml | import_list) dict=(-dict=fuzz/dict/kb.dict) ;;
    formula) dict=(-dict=fuzz/dict/formula.dict) ;;
    template) dict=(-dict=fuzz/dict/template.dict) ;;
    request | static_files) dict=(-dict=fuzz/dict/request.dict) ;;
    setup | profile) dict=(-dict=fuzz/dict/setup.dict) ;;
  esac
  mkdir -p "$dir/corpus/$t" "$dir/seeds/$t"
  local kept=()
  [ -d "tests/data/fuzz/$t" ] && kept=("tests/data/fuzz/$t")
  "$dir/fuzz/${t}_fuzz" "$dir/corpus/$t" "$dir/seeds/$t" "${kept[@]}" "${dict[@]}" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=$max_len -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$t-" >"$dir/logs/$t.log" 2>&1
  local rc=$?
  echo "$t: exit $rc, $(grep -o 'cov: [0-9]*' "$dir/logs/$t.log" | tail -1), corpus $(ls "$dir/corpus/$t" | wc -l) files"
  # A failure shows its report; keep the input it names in tests/data/fuzz/$t/.
  [ "$rc" -eq 0 ] || tail -n 60 "$dir/logs/$t.log"
  return $rc
}

if [ "$target" = all ]; then
  targets=$(sed -n '/set(PELAM_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt | tr -d '()' | sed 's/^set//; s/PELAM_FUZZ_TARGETS//')
  export -f run_one
  export dir seconds
  echo $targets | tr ' ' '\n' | xargs -P "${FUZZ_JOBS:-4}" -I{} bash -c 'run_one {}'
else
  run_one "$target"
fi
