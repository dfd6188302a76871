# The two commands: `make run` plays the show, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

# Where `make install` puts the program; DESTDIR, if given, is put before it (for staging and packaging).
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build run test test-ubsan test-tsan bench previews install uninstall package clean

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

# The Debian package, $(BUILD)/mode13_<version>_amd64.deb.
package: build
	@cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(BUILD)-ubsan $(BUILD)-tsan
