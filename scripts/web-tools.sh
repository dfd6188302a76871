# shellcheck shell=sh
# What the web's library builds (scripts/web-openmpt.sh, scripts/web-png.sh) need before they start, sourced
# by each after its die(): emscripten's tools (given by name), Debian's source tools, and for emcc's JS tools
# Debian's node modules (acorn) and its python, whatever else is first on PATH.
web_tools_ready() {
  for tool in "$@" emcc; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool not found (package emscripten)"
  done
  for tool in dpkg-source apt-get; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool not found (packages dpkg-dev, apt)"
  done
  export NODE_PATH=/usr/share/nodejs
  export EMSDK_PYTHON=/usr/bin/python3
}
