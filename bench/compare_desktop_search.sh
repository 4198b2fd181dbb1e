#!/usr/bin/env bash
# The desktop search as the desktops call it: korvanex-search-provider on a private session bus,
# activated from a service file of this script's own, over the register REGISTER (default: the
# 1,000-catalogue collection of bench/make_collection.sh). Waits for the service's name index,
# then times each call with gdbus against the bus's own GetId through the same gdbus (the cost of
# starting gdbus and one round trip), best of RUNS; prints the figures and "ratio desktop search
# <case>: X.XX" (ours / GetId) per case.
set -euo pipefail
bin=$(cd "${1:-build-bench/bin}" && pwd)
register=${REGISTER:-/work/bench-collection/1000/CDArchiv.ini}
runs=${RUNS:-15}
command -v gdbus >/dev/null && command -v dbus-daemon >/dev/null || { echo "gdbus/dbus-daemon missing: skipped"; exit 0; }
[ -f "$register" ] || { echo "no register at $register: skipped (bench/make_collection.sh builds it)"; exit 0; }
work=$(mktemp -d)
trap 'kill $(cat "$work/bus.pid") 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/services" "$work/cache"
ln "$bin/korvanex-search-provider" "$work/bin/" 2>/dev/null || cp "$bin/korvanex-search-provider" "$work/bin/"
cp "$register" "$work/bin/CDArchiv.ini"
printf '[D-BUS Service]\nName=org.korvanex.Korvanex.SearchProvider\nExec=%s\n' \
    "$work/bin/korvanex-search-provider" > "$work/services/org.korvanex.Korvanex.SearchProvider.service"
address="unix:path=$work/bus"
cat > "$work/bus.conf" <<CONF
<busconfig><type>session</type><listen>$address</listen><servicedir>$work/services</servicedir>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
XDG_CACHE_HOME="$work/cache" DBUS_SESSION_BUS_ADDRESS=$address dbus-daemon --config-file="$work/bus.conf" --nofork 2>/dev/null &
echo $! > "$work/bus.pid"
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done

shell() { gdbus call --address "$address" --dest org.korvanex.Korvanex.SearchProvider \
    --object-path /org/korvanex/Korvanex/SearchProvider --method "org.gnome.Shell.SearchProvider2.$@"; }
krunner() { gdbus call --address "$address" --dest org.korvanex.Korvanex.SearchProvider \
    --object-path /org/korvanex/Korvanex/SearchProvider --method org.kde.krunner1.Match "$@"; }
peer() { gdbus call --address "$address" --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetId; }

start=$(date +%s%N)
shell GetInitialResultSet "['einzelstueck']" > "$work/first"
first_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "first call (service started by the bus, no index yet): ${first_ms} ms, $(grep -o "k1/" "$work/first" | wc -l) hits"
start=$(date +%s%N)
for _ in $(seq 1200); do ls "$work/cache/Korvanex/"*.idx >/dev/null 2>&1 && break; sleep 0.1; done
echo "index written after $(( ($(date +%s%N) - start) / 1000000 )) ms more: $(du -h "$work/cache/Korvanex/"*.idx | cut -f1)"
shell GetInitialResultSet "['file_9']" > /dev/null  # the service takes the new index up

best_us() {
    local best=
    for _ in $(seq "$runs"); do
        local s e
        s=$(date +%s%N); "$@" > "$work/out"; e=$(date +%s%N)
        local us=$(( (e - s) / 1000 ))
        if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
    done
    echo "$best"
}
base=$(best_us peer)
printf 'gdbus GetId (peer): %.1f ms\n' "$(awk -v a="$base" 'BEGIN { print a / 1000 }')"
ids=$(shell GetInitialResultSet "['file_9']" | grep -o "'k1/[^']*'" | head -5 | paste -sd, -)
cases=("GetInitialResultSet one_hit|shell GetInitialResultSet ['einzelstueck']"
       "GetInitialResultSet many_hits|shell GetInitialResultSet ['file_9']"
       "GetInitialResultSet one_letter|shell GetInitialResultSet ['e']"
       "GetSubsearchResultSet two_words|shell GetSubsearchResultSet [] ['file','42']"
       "GetResultMetas five|shell GetResultMetas [$ids]"
       "krunner Match many_hits|krunner file_9")
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    read -r -a call <<< "${entry#*|}"
    ours=$(best_us "${call[@]}")
    ratio=$(awk -v a="$ours" -v b="$base" 'BEGIN { printf "%.2f", a / b }')
    printf '%-34s %7.1f ms  ratio %s\n' "$name" "$(awk -v a="$ours" 'BEGIN { print a / 1000 }')" "$ratio"
    echo "ratio desktop search ${name// /_}: $ratio" >> "$work/ratios"
done
cat "$work/ratios"
