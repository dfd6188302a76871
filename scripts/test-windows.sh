#!/bin/sh
# The Windows build under wine (Debian's wine64) against the native program, from the zip as a user unpacks
# it: the headless trace (to a file and to standard output), every --frames PNG and the --wav soundtrack byte
# for byte, a paced show's CPU, a window's frames in a private Xvfb, a .mkv recording through an ffmpeg.exe
# built the same way, and bad input with its statuses and lines. Usage:
#   scripts/test-windows.sh NATIVE_BUILD WINDOWS_BUILD FFMPEG_EXE
set -eu
[ $# -eq 3 ] || { echo "usage: scripts/test-windows.sh NATIVE_BUILD WINDOWS_BUILD FFMPEG_EXE" >&2; exit 2; }
native_build=$(cd "$1" && pwd) win_build=$(cd "$2" && pwd) ffmpeg_exe=$3
. "$(dirname "$0")/check-kit.sh"
native=$native_build/mode13
wine=/usr/lib/wine/wine64
zip=$(ls "$win_build"/mode13-*-win64.zip 2>/dev/null | head -n 1)
for f in "$native" "$wine" "$zip" "$ffmpeg_exe"; do [ -e "$f" ] || { echo "test-windows: no $f" >&2; exit 1; }; done

work=$win_build/test
rm -rf "$work"
mkdir -p "$work/native"
(cd "$work" && cmake -E tar xf "$zip")
app=$(ls -d "$work"/mode13-*-win64)
data=$app  # the native program reads the zip's data files too

# A wine of the test's own: its prefix in the build, its debug chatter off, no sound driver (wine's ALSA
# would print its failed probes; the show then plays silent, as natively without a sound card), no offer
# to install Mono or Gecko.
export WINEPREFIX="$win_build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="winealsa.drv,winepulse.drv=d;mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
xvfb_pid=""
finish() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap finish EXIT
# The X server first: wine's desktop process, started with the prefix, takes the display it finds then.
has_x=0
if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && command -v import >/dev/null 2>&1; then
  has_x=1
  exec 9>"$work/xvfb.display"
  Xvfb -displayfd 9 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 9>&-
  for _ in $(seq 50); do [ -s "$work/xvfb.display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/xvfb.display")"
fi
echo "test-windows: starting wine in $WINEPREFIX"
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { echo "test-windows: wineboot failed (see $work/wineboot.log)" >&2; exit 1; }

win() { (cd "$app" && "$wine" ./mode13.exe "$@"); }

# Output of both programs: win OUT ARGS... and nat OUT ARGS..., standard output into OUT, standard error into
# OUT.err, the status into OUT.status.
run_to() {
  out=$1
  shift
  status=0
  "$@" >"$out" 2>"$out.err" || status=$?
  echo "$status" >"$out.status"
}

# ---- The show's outputs, byte for byte. The first run is started from another folder: the data files are
# found beside the program.
run_to "$work/win.trace.out" sh -c "cd '$work' && '$wine' '$app/mode13.exe' --headless --trace '$app/win.trace'"
run_to "$work/native/trace.out" "$native" --data "$data" --headless --trace "$work/native/show.trace"
check "the headless show exits 1" same_files "$work/win.trace.out.status" "$work/native/trace.out.status"
check "the trace file (LF line ends, every line)" same_files "$app/win.trace" "$work/native/show.trace"
run_to "$work/win.stdout.trace" win --headless --trace -
check "the trace on standard output" same_files "$work/win.stdout.trace" "$work/native/show.trace"
run_to "$work/win.wav.out" win --wav win.wav
run_to "$work/native/wav.out" "$native" --data "$data" --wav "$work/native/show.wav"
check "the soundtrack as --wav renders it" same_files "$app/win.wav" "$work/native/show.wav"
run_to "$work/win.frames.out" win --headless --frames frames
run_to "$work/native/frames.out" "$native" --data "$data" --headless --frames "$work/native/frames"
check "every frame as --frames writes it" diff -r "$app/frames" "$work/native/frames"

# ---- Bad input: the same status and the same line
bad_input() {
  name=$1
  shift
  run_to "$work/bad.win" win "$@"
  (cd "$app" && run_to "$work/bad.native" "$native" "$@")
  check "$name: the status" same_files "$work/bad.win.status" "$work/bad.native.status"
  check "$name: the line" same_files "$work/bad.win.err" "$work/bad.native.err"
}
bad_input "an unknown option" --bogus
bad_input "a bad --fps" --fps 0 --headless
bad_input "a missing data folder" --data nowhere --headless
bad_input "an output on a data file" --headless --trace piisi.s3m
bad_input "--frames on a file" --headless --frames README.txt

# ---- Pacing: a live show unseen, on the real clock, costs about what it costs natively. Both are read from
# their fourth second to their eighteenth, past wine's own start-up: there, under wine, 1.1 to 1.3 times the
# native CPU (110 to 180 ms against 100 to 140 ms; each of the clock's waits is two calls to wineserver); a
# clock that never slept costs 14 s, a hundred times as much. Wine's share grows with the machine's load,
# so a measure over twice is taken again once before it counts.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
measure_paced() {
  (cd "$app" && exec "$wine" ./mode13.exe --display none --mute >/dev/null 2>"$work/win.paced.err") &
  paced_win=$!
  "$native" --data "$data" --display none --mute >/dev/null 2>"$work/native.paced.err" &
  paced_native=$!
  sleep 4
  win_from=$(cpu_ticks $paced_win) native_from=$(cpu_ticks $paced_native)
  sleep 14
  win_cpu=$(($(cpu_ticks $paced_win) - win_from)) native_cpu=$(($(cpu_ticks $paced_native) - native_from))
  wait $paced_win || true
  wait $paced_native || true
  hz=$(getconf CLK_TCK)
  echo "test-windows: a paced show's CPU from its 4th second to its 18th: $((win_cpu * 1000 / hz)) ms under" \
    "wine, $((native_cpu * 1000 / hz)) ms natively"
}
within_twice() { [ "$win_cpu" -le $((2 * native_cpu > 2 ? 2 * native_cpu : 2)) ]; }
measure_paced
within_twice || measure_paced
check "a paced show's CPU under wine is at most twice the native one" within_twice

# ---- A .mkv recording, through the ffmpeg.exe beside the program, decoded to the same frames and sound
cp "$ffmpeg_exe" "$app/ffmpeg.exe"
# A name with a space: ffmpeg gets its arguments whole through a Windows command line.
run_to "$work/win.record.out" win --record "the show.mkv"
"$native" --data "$data" --record "$work/native/show.mkv" >/dev/null 2>&1 || true
check "a recording exits 0" grep -qx 0 "$work/win.record.out.status"
framemd5() { ffmpeg -nostdin -v error -i "$1" -f framemd5 - >"$2"; }
framemd5 "$app/the show.mkv" "$work/win.framemd5" || true
framemd5 "$work/native/show.mkv" "$work/native/framemd5" || true
check "the .mkv recording's frames and sound" same_files "$work/win.framemd5" "$work/native/framemd5"
rm -f "$app/ffmpeg.exe"
run_to "$work/win.noffmpeg" win --record missing.mkv
check "a recording without ffmpeg exits 2" grep -qx 2 "$work/win.noffmpeg.status"
check "... and leaves no file" test ! -e "$app/missing.mkv"

# ---- Without SDL2.dll beside it (none is taken from anywhere else): one line, and the show plays unseen
mv "$app/SDL2.dll" "$work/SDL2.dll"
run_to "$work/win.nosdl" win --display window --unpaced --mute
mv "$work/SDL2.dll" "$app/SDL2.dll"
check "without SDL2.dll the show plays unseen to its end" grep -qx 1 "$work/win.nosdl.status"
check "... and says why in one line" grep -qx \
  "mode13: cannot open a window (SDL2.dll is not beside mode13.exe): the show plays unseen, on the real clock" \
  "$work/win.nosdl.err"

# ---- A window in a private X server: the frame on the screen is the trace's frame
if [ $has_x -eq 1 ]; then
  (cd "$app" && "$wine" ./mode13.exe --fps 1 --scaling nearest --frames window \
    >"$work/window.out" 2>"$work/window.err"; echo $? >"$work/window.status") &
  shown=""
  id=""
  for _ in $(seq 60); do
    sleep 0.5
    [ -n "$id" ] || id=$(xdotool search --name '^mode13' 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && [ -d "$app/window" ] || continue
    # A scene frame, caught between two frames: at one a second the screen shows the newest for a second.
    before=$(ls "$app/window" | grep -c '^[0-9]*\.png$') || true
    import -window "$id" "$work/window.png" 2>/dev/null || continue
    after=$(ls "$app/window" | grep -c '^[0-9]*\.png$') || true
    [ "$before" -eq "$after" ] && [ "$before" -gt 2 ] || continue
    frame=$(printf '%s/window/%05d.png' "$app" $((before - 1)))
    # The picture fills the 4:3 window; each of its 320x200 pixels is read at its centre.
    convert "$work/window.png" -sample '320x200!' -depth 8 "rgb:$work/screen.rgb" || continue
    convert "$frame" -depth 8 "rgb:$work/frame.rgb" || continue
    wrong=$(cmp -l "$work/screen.rgb" "$work/frame.rgb" | wc -l) || true
    shown="frame $((before - 1)): $wrong bytes differ"
    [ "$wrong" -eq 0 ] && break
  done
  check "a window opens and shows the frame on the screen (${shown:-none caught})" test "${wrong:-1}" -eq 0
  if [ -n "$id" ]; then
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Escape 2>/dev/null || true
  fi
  for _ in $(seq 100); do [ -s "$work/window.status" ] && break; sleep 0.2; done
  check "Escape closes the window, status 0" grep -qx 0 "$work/window.status"
  # Its frames as far as it went are the headless show's, PNG for PNG.
  check "the window's frames are the headless show's" sh -c "cd '$app/window' && for f in *.png; do
    cmp -s \"\$f\" '$work/native/frames/'\"\$f\" || { echo \"\$f differs\"; exit 1; }; done"
else
  echo "test-windows: no Xvfb, xdotool or ImageMagick: the window is not tested"
fi

check_done
