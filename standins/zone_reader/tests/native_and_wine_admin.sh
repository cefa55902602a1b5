#!/bin/sh
# A native zone_admin and a 32-bit one under Wine changing one users file at the same time: each
# waits for the other's lock, so no change is lost. Usage: native_and_wine_admin.sh NATIVE WINDOWS
set -eu
native=$1
windows=$2
folder=$(mktemp -d "${TMPDIR:-/tmp}/brk-native-and-wine.XXXXXX")
trap 'rm -rf "$folder"' EXIT
echo pw >"$folder/password"
windows_folder="Z:$(printf '%s' "$folder" | tr / '\\')"

# First each alone against a record lock of byte 0 of the lock file, the lock Wine's LockFileEx
# sets on the Unix file, held by another process for a second: the change must wait for it.
hold_lock() {
    rm -f "$folder/held"
    python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)
fcntl.lockf(fd, fcntl.LOCK_EX, 1, 0)
open(sys.argv[2], "w").close()
time.sleep(1)
' "$folder/users.txt.lock" "$folder/held" &
    holder=$!
    while [ ! -e "$folder/held" ]; do sleep 0.01; done
}
hold_lock
"$native" --folder "$folder" add-user native-waited --all-zones --iterations 100000 \
    <"$folder/password" >/dev/null
if kill -0 "$holder" 2>/dev/null; then echo "the native zone_admin did not wait for the lock"; exit 1; fi
hold_lock
wine "$windows" --folder "$windows_folder" add-user wine-waited --all-zones --iterations 100000 \
    <"$folder/password" >/dev/null
if kill -0 "$holder" 2>/dev/null; then echo "zone_admin.exe did not wait for the lock"; exit 1; fi
wait
expected="native-waited wine-waited"
for round in 1 2 3; do
    wine "$windows" --folder "$windows_folder" add-user "w$round" --all-zones --iterations 100000 \
        <"$folder/password" >"$folder/wine.out" 2>&1 &
    wine_run=$!
    # Native changes one after another for as long as the Windows one runs, so that one of them
    # meets its read-modify-write.
    n=0
    while kill -0 "$wine_run" 2>/dev/null; do
        n=$((n + 1))
        "$native" --folder "$folder" add-user "n${round}x$n" --all-zones --iterations 100000 \
            <"$folder/password" >/dev/null
        expected="$expected n${round}x$n"
    done
    wait "$wine_run" || { cat "$folder/wine.out"; exit 1; }
    expected="$expected w$round"
done
listed=$("$native" --folder "$folder" list-users)
lost=0
for user in $expected; do
    printf '%s\n' "$listed" | grep -q "^$user: " || { echo "lost: $user"; lost=$((lost + 1)); }
done
echo "$(printf '%s\n' $expected | wc -l) changes, $lost lost"
[ "$lost" -eq 0 ]
