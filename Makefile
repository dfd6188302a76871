# The two commands: `make run` plays the show, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

# Where `make install` puts the program; DESTDIR, if given, is put before it (for staging and packaging).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build run test stress test-ubsan test-tsan test-asan fuzz bench previews install uninstall package dist \
  clean web-deps web test-web test-web-sound windows test-windows test-aarch64

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The show's own statuses, 1 (complete) and 0 (left with Escape), are both a good run.
run: build
	@status=0; ./$(BUILD)/mode13 --data $(BUILD)/data || status=$$?; \
	  [ $$status -eq 0 ] || [ $$status -eq 1 ] || exit $$status

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The whole suite STRESS_RUNS times while every core also runs a busy loop: which tests failed in which run.
STRESS_RUNS ?= 5
stress: build
	@BUILD=$(BUILD) JOBS=$(JOBS) scripts/stress-tests.sh $(STRESS_RUNS)

# Every scene under the undefined-behaviour sanitizer.
test-ubsan: deps
	@cmake -S . -B $(BUILD)-ubsan -DCMAKE_BUILD_TYPE=Debug -DMODE13_SANITIZE=undefined -DMODE13_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-ubsan -j$(JOBS)
	@ctest --test-dir $(BUILD)-ubsan --output-on-failure -j$(JOBS) -L ubsan

# The sound kit's audio thread against the show's thread, under ThreadSanitizer.
test-tsan: deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=Debug -DMODE13_SANITIZE=thread -DMODE13_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-tsan -j$(JOBS)
	@ctest --test-dir $(BUILD)-tsan --output-on-failure -j$(JOBS) -L tsan

# Every test, then a whole show with every output, under AddressSanitizer and UndefinedBehaviorSanitizer.
# The settings go through the environment so that they reach the mode13 processes the tests start too.
# Leaks are unwound in full, so that one inside a system library names it (tests/lsan.supp); Mesa's softpipe
# instead of llvmpipe, whose JIT makes libgcc's unwinder deadlock in such an unwinding. Tests labelled
# no-lsan run without the leak check, with the usual unwinding.
ASAN_CHECKS = detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
ASAN_ENV = ASAN_OPTIONS=$(ASAN_CHECKS):detect_leaks=1:fast_unwind_on_malloc=0 GALLIUM_DRIVER=softpipe \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ASAN_NO_LEAKS_ENV = ASAN_OPTIONS=$(ASAN_CHECKS):detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-asan: deps
	@cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DMODE13_SANITIZE=address,undefined -DMODE13_BENCH=OFF >/dev/null
	@cmake --build $(BUILD)-asan -j$(JOBS)
	@$(ASAN_ENV) ctest --test-dir $(BUILD)-asan --output-on-failure -j$(JOBS) -LE 'no-lsan|live-timing'
	@$(ASAN_NO_LEAKS_ENV) ctest --test-dir $(BUILD)-asan --output-on-failure -j$(JOBS) -L no-lsan
	@$(ASAN_ENV) scripts/sanitized-show.sh $(BUILD)-asan

# The web page's soundtrack (the sound kit in an AudioWorklet) in Debian's headless Chromium, held to the
# native kit's samples bit for bit. Needs the packages emscripten, chromium and npm's playwright-core.
test-web-sound: build web-deps
	@scripts/web-sound.sh $(BUILD)/web
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	@MODE13_BUILD=$(BUILD) node --test tests/web/sound.test.js

# The libFuzzer targets (fuzz/), built with clang, each run for FUZZ_SECONDS; a failing input is kept and named.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S fuzz -B $(BUILD)-fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	@cmake --build $(BUILD)-fuzz -j$(JOBS)
	@fuzz/run.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# The show for a web browser, in $(BUILD)/web: the same show compiled with emscripten, the page around it
# and the data files (made by the native build's generator). Its libraries, from Debian's source, are made
# once into the cache the cross builds' use (scripts/web-openmpt.sh, scripts/web-png.sh).
web-deps:
	@scripts/install-web-deps.sh

web: deps web-deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target data
	@scripts/web-build.sh $(BUILD)

# The web build in headless Chromium against the native program (built too, for the reference): the page
# and, with them, the sound's tests of test-web-sound. Not part of `make test`.
test-web: web build
	@npm ci --no-audit --no-fund --silent
	@MODE13_BUILD=$(BUILD) node --test --test-concurrency=1 tests/web/

# The cross builds' libraries, from Debian's own packages, are made once into a cache outside the checkout
# (scripts/cross-deps.sh, scripts/deps-cache.sh: $MODE13_CACHE, else ~/.cache/mode13), as the web's are.
WIN_BUILD ?= build-win
ARM_BUILD ?= build-aarch64
CROSS_FLAGS = -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMODE13_BENCH=OFF
# A cross tree is configured afresh unless its last configure that went through was against the same prefix
# of the cache: after the libraries are built another way (the old prefix removed), CMake would keep the
# paths it had found there. $(call fresh_unless,TREE,PREFIX) in a recipe's shell gives --fresh or nothing;
# $(call configured_for,TREE,PREFIX) notes the prefix once the configure went through.
fresh_unless = $$([ "$$(cat $(1)/.configured-for 2>/dev/null)" = "$(2)" ] || echo --fresh)
configured_for = echo "$(2)" >$(1)/.configured-for

# mode13 for 64-bit Windows, cross-built with mingw-w64: $(WIN_BUILD)/mode13-<version>-win64.zip holds
# mode13.exe, SDL2.dll, the data files (made by the native build's generator), the README, the licences
# and the manual as text.
windows: build
	@scripts/install-cross-deps.sh win64
	@deps=$$(scripts/cross-deps.sh win64) && \
	  cmake $(call fresh_unless,$(WIN_BUILD),$$deps) -S . -B $(WIN_BUILD) $(CROSS_FLAGS) \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake -DMODE13_WIN_DEPS="$$deps" -DMODE13_NATIVE_BUILD=$(abspath $(BUILD)) >/dev/null && \
	  $(call configured_for,$(WIN_BUILD),$$deps)
	@cmake --build $(WIN_BUILD) -j$(JOBS) --target mode13 win-zip

# The Windows build under wine and a private Xvfb, against the native build (scripts/test-windows.sh).
test-windows: windows
	@deps=$$(scripts/cross-deps.sh win64 --ffmpeg) && scripts/test-windows.sh $(BUILD) $(WIN_BUILD) "$$deps/bin/ffmpeg.exe"

# mode13 for 64-bit ARM Linux, cross-built against Debian's arm64 libraries and run under qemu-aarch64:
# its generator's data files, the headless trace, the frames and the WAV against the native build's.
test-aarch64: build
	@scripts/install-cross-deps.sh aarch64
	@root=$$(scripts/cross-deps.sh aarch64) && \
	  cmake $(call fresh_unless,$(ARM_BUILD),$$root) -S . -B $(ARM_BUILD) $(CROSS_FLAGS) \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake -DMODE13_CROSS_ROOT="$$root" >/dev/null && \
	  $(call configured_for,$(ARM_BUILD),$$root)
	@cmake --build $(ARM_BUILD) -j$(JOBS) --target mode13 data
	@scripts/test-aarch64.sh $(BUILD) $(ARM_BUILD)

bench: build
	@./$(BUILD)/bench/mode13_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

previews: build
	@cmake --build $(BUILD) --target previews

# The program, its data, manual page, desktop entry and icon under $(DESTDIR)$(PREFIX).
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes exactly what the last `make install` wrote, as listed in $(BUILD)/install_manifest.txt; give it
# the same DESTDIR.
uninstall:
	@DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P packaging/uninstall.cmake

# The Debian package, $(BUILD)/mode13_<version>_amd64.deb. The umask is set because the modes of the
# package's own parts are taken from the files cpack writes; with it, the same commit gives the same bytes.
package: build
	@umask 022 && cmake --build $(BUILD) --target package

# The source tarball, $(BUILD)/mode13-<version>.tar.gz: the last commit's tracked files.
dist:
	@packaging/dist.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-ubsan $(BUILD)-tsan $(BUILD)-asan $(BUILD)-fuzz $(WIN_BUILD) $(ARM_BUILD)
