#!/bin/sh
# The 64-bit ARM build under qemu-aarch64 against the native x86-64 one: the data files its generator
# makes, the headless show's trace, every frame as --frames writes it and the soundtrack as --wav renders
# it, each byte for byte. Usage: scripts/test-aarch64.sh NATIVE_BUILD ARM_BUILD
set -eu
[ $# -eq 2 ] || { echo "usage: scripts/test-aarch64.sh NATIVE_BUILD ARM_BUILD" >&2; exit 2; }
native=$1 arm=$2
. "$(dirname "$0")/check-kit.sh"
export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu
root=$(sed -n "s/^MODE13_CROSS_ROOT:[A-Z]*=//p" "$arm/CMakeCache.txt")
export QEMU_SET_ENV="LD_LIBRARY_PATH=$root/lib/aarch64-linux-gnu:$root/usr/lib/aarch64-linux-gnu"
for f in "$native/mode13" "$arm/mode13"; do [ -x "$f" ] || { echo "test-aarch64: no $f" >&2; exit 1; }; done

out=$arm/compare
rm -rf "$out"
mkdir -p "$out/native/frames" "$out/arm/frames"
data=$native/data

for f in piisi.s3m pressent.tga untitled.tga nut.tga griits.tga; do
  check "the generator's $f" same_files "$arm/data/$f" "$native/data/$f"
done

# Both read the native data, so that a difference below is the player's, not the generator's.
# run_both STATUS OPTION NAME [OPTION...]: OPTION writes to NAME in each one's folder.
run_both() {
  status=$1 option=$2 name=$3
  shift 3
  said="mode13 ${*:+$* }$option $name"
  check "$said exits $status on x86-64" \
    status_is "$status" "$native/mode13" --data "$data" "$@" "$option" "$out/native/$name"
  check "$said exits $status on aarch64" \
    status_is "$status" qemu-aarch64 "$arm/mode13" --data "$data" "$@" "$option" "$out/arm/$name"
}
run_both 1 --trace show.trace --headless
check "the headless trace" same_files "$out/arm/show.trace" "$out/native/show.trace"
run_both 0 --wav show.wav
check "the soundtrack as --wav renders it" same_files "$out/arm/show.wav" "$out/native/show.wav"
run_both 1 --frames frames --headless
check "every frame as --frames writes it" diff -r "$out/arm/frames" "$out/native/frames"

check_done
