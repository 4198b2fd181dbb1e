#!/usr/bin/env bash
# Korvanex build driver.
#   ./build.sh run          install what is missing, build, start Korvanex
#   ./build.sh test         install what is missing, build with sanitizers, run every test
#   ./build.sh screenshots  build, then take pictures of the windows under Xvfb into shots/
#   ./build.sh bench        build optimised, run the benchmarks and the peer comparisons
#   ./build.sh deb          build optimised, make the Debian package build-deb/korvanex_*.deb
#   ./build.sh fuzz [SECS]  build the fuzz targets with clang, run each for SECS seconds (60)
set -euo pipefail
cd "$(dirname "$0")"
jobs=${JOBS:-$(nproc)}

configure() { # dir, extra cmake args...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

# True when clang can build a libFuzzer program here (clang and its runtime installed).
fuzz_available() {
    command -v clang++ >/dev/null &&
        echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
        clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null
}

fuzz_build() {
    CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANEX_FUZZ=ON
}

case "${1:-}" in
run)
    scripts/deps.sh
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    if [ ! -x build/bin/korvanex ]; then
        echo "$0: build/bin/korvanex was not built" >&2
        exit 1
    fi
    exec build/bin/korvanex
    ;;
test)
    scripts/deps.sh
    configure build-test -DCMAKE_BUILD_TYPE=Debug -DKORVANEX_SANITIZE=ON -DKORVANEX_TESTS=ON
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
    status=0
    scripts/check_format.sh || status=1
    scripts/check_includes.sh || status=1
    ctest --test-dir build-test --output-on-failure -j "$jobs" || status=$?
    scripts/skipped_tests.sh build-test
    # The threaded search once more under ThreadSanitizer (the core layers only).
    { configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DKORVANEX_TSAN=ON &&
        TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs"; } ||
        status=1
    # A short smoke run of every fuzz target, where clang is there to build them.
    if fuzz_available; then
        fuzz_build && fuzz/run.sh build-fuzz 2 || status=1
    else
        echo "skipped: the fuzz targets' smoke run (fuzz/run.sh): clang with libFuzzer is not available"
    fi
    exit "$status"
    ;;
screenshots)
    scripts/deps.sh
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    scripts/screenshots.sh build/bin shots
    ;;
bench)
    scripts/deps.sh bench
    configure build-bench -DCMAKE_BUILD_TYPE=Release -DKORVANEX_BENCH=ON
    bench/compare.sh build-bench/bin
    ;;
deb)
    scripts/deps.sh
    configure build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
    rm -f build-deb/korvanex_*.deb
    (cd build-deb && cpack >/dev/null)
    ls build-deb/korvanex_*.deb
    ;;
fuzz)
    scripts/deps.sh
    fuzz_build
    fuzz/run.sh build-fuzz "${2:-60}"
    ;;
*)
    echo "usage: $0 run|test|screenshots|bench|deb|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
