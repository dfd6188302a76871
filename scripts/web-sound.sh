#!/bin/sh
# Builds the web page's soundtrack player into OUTDIR: sound.js (the page's module), sound-worklet.js (the
# AudioWorklet's processor), and the sound kit for it, sound-kit.js and sound-kit.wasm, linked against
# libopenmpt built from Debian's source: the one in OPENMPT_PREFIX, by default scripts/web-openmpt.sh's
# (from the cache, built into it if needed).
# Usage: scripts/web-sound.sh OUTDIR [OPENMPT_PREFIX]
set -eu

die() { echo "web-sound: $*" >&2; exit 1; }
if [ $# -lt 1 ] || [ $# -gt 2 ]; then die "usage: scripts/web-sound.sh OUTDIR [OPENMPT_PREFIX]"; fi

root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
if [ $# -eq 2 ]; then
  prefix=$2
else
  prefix=$("$root/scripts/web-openmpt.sh")
fi
[ -f "$prefix/lib/libopenmpt.a" ] || die "no libopenmpt.a under $prefix (scripts/web-openmpt.sh)"

command -v em++ >/dev/null 2>&1 || die "em++ not found (package emscripten)"
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

src=$root/src/host/web/sound
machine=$root/src/machine
kit_sources="$src/worklet_kit.cpp $machine/sound_kit.cpp $machine/sound_errors.cpp $machine/sound_s3m.cpp"
mkdir -p "$out"

# The wasm is linked again only when one of its inputs is newer than it.
wasm=$out/sound-kit.wasm
stale=yes
if [ -f "$wasm" ] && [ -f "$out/sound-kit.js" ]; then
  # shellcheck disable=SC2086
  stale=$(find $kit_sources "$machine"/*.h "$prefix/lib/libopenmpt.a" "$0" -newer "$wasm" | head -n 1)
fi
if [ -n "$stale" ]; then
  echo "web-sound: compiling the sound kit for the worklet"
  # Exception catching on: the kit catches libopenmpt's refusals and its failed seeks, as natively.
  # shellcheck disable=SC2086
  em++ -std=c++20 -O3 -ffp-contract=off -fno-fast-math -Wall -Wextra \
    -sDISABLE_EXCEPTION_CATCHING=0 -I"$machine" -I"$prefix/include" \
    $kit_sources "$prefix/lib/libopenmpt.a" -o "$out/sound-kit.js" \
    -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createSoundKit -sENVIRONMENT=web -sFILESYSTEM=0 \
    -sALLOW_MEMORY_GROWTH=1 -sINCOMING_MODULE_JS_API=instantiateWasm,locateFile,onKitLine \
    -sEXPORTED_FUNCTIONS=_kit_module_buffer,_kit_load,_kit_play,_kit_stop,_kit_resume,_kit_render \
    -sEXPORTED_RUNTIME_METHODS=HEAPU8,HEAPF32 ||
    die "em++ failed"
fi
cp "$src/sound.js" "$src/sound-worklet.js" "$out/"
