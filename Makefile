# Two entry points: `make run` and `make test`. Both install missing packages first.
BUILD  ?= build
JOBS   ?= $(shell nproc)
PKGS   := cmake g++ make libgtest-dev clang libclang-rt-dev tmux locales coreutils man-db groff-base \
          libpng-dev libgif-dev unifont libncurses-dev ncurses-bin
WORK   ?= work
PREFIX ?= /usr/local
# The project's own builds (tests, CI) treat warnings as errors; `make run`, `make install` and a
# plain cmake build do not, so a newer compiler's new warnings never stop a user.
STRICT := -DKOB_WERROR=ON

.PHONY: deps build run install test test-sanitize test-release build-clang-debug fuzz bench clean

deps:
	@missing=""; for p in $(PKGS); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(STRICT) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Only the editor is built (the test programs come with `make test`); the build's output is shown
# only when it fails.
run: deps
	@echo "make run: building the editor alone into $(BUILD)/ (no tests), then starting it in $(WORK)/ ..."
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kobaltine >$(BUILD)/run-build.log 2>&1 || { cat $(BUILD)/run-build.log; exit 1; }
	@mkdir -p $(WORK)
	@cd $(WORK) && { ls | grep -qix active.cfg || $(abspath $(BUILD))/kobaltine --init; }
	cd $(WORK) && $(abspath $(BUILD))/kobaltine

install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target kobaltine
	cmake --install $(BUILD) --prefix $(PREFIX)

# The end-to-end checks of the exports: a browser for the html page, asciinema for the cast; and
# of the mouse: a real xterm under Xvfb driven by xdotool, xsel for its selection, xwd for shots.
test test-release: PKGS += python3 chromium asciinema xvfb xterm xdotool xsel x11-apps xfonts-base
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# CI's further configurations: an optimised GCC build with every test, and a Clang debug build.
test-release: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ $(STRICT) >/dev/null
	cmake --build build-release -j $(JOBS)
	cd build-release && ctest --output-on-failure -j $(JOBS)

build-clang-debug: deps
	cmake -S . -B build-clang-debug -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ $(STRICT) >/dev/null
	cmake --build build-clang-debug -j $(JOBS)

test-sanitize: deps
	cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DKOB_SANITIZE=ON $(STRICT) >/dev/null
	cmake --build build-san -j $(JOBS)
	cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -E '^e2e_'

fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKOB_FUZZ=ON -DKOB_TESTS=OFF $(STRICT) >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	@# FUZZ_SECONDS is the time for the whole run, shared among the targets (at least 10 s each);
	@# each target's output, with its input count ("#N DONE"), is kept in build-fuzz/logs/.
	@mkdir -p build-fuzz/logs; set -- build-fuzz/fuzz_*; n=$$#; \
	each=$$(( $${FUZZ_SECONDS:-60} / n )); [ $$each -ge 10 ] || each=10; \
	for f in "$$@"; do [ -x $$f ] || continue; log=build-fuzz/logs/$$(basename $$f).log; \
	  $$f -max_total_time=$$each -rss_limit_mb=2048 >$$log 2>&1 || { tail -n 40 $$log; exit 1; }; \
	  echo "$$(basename $$f): $$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' $$log | tail -n 1)s"; \
	done

# The benchmarks' peers: libvterm for the interpreter, vim and nano for start-up, gifsicle for
# the GIF; strace checks what a start writes, perf gives the profiles; chromium and node time the
# player page's frames.
bench: PKGS += libvterm-dev vim gifsicle nano strace linux-perf chromium nodejs
# The tree before the second round of speed work, built from its commit beside this one, so that
# keys a second are compared in the same run (bench_kobaltine runs it each round).
BASELINE ?= e44e2f4
BASELINE_DIR := $(BUILD)/baseline-$(BASELINE)
bench: build
	@if git rev-parse -q --verify $(BASELINE)^{commit} >/dev/null; then \
	  [ -d $(BASELINE_DIR)/src ] || { mkdir -p $(BASELINE_DIR)/src && git archive $(BASELINE) | tar -x -C $(BASELINE_DIR)/src; }; \
	  cmake -S $(BASELINE_DIR)/src -B $(BASELINE_DIR)/build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOB_TESTS=OFF >/dev/null && \
	  cmake --build $(BASELINE_DIR)/build -j $(JOBS) --target kobaltine bench_kobaltine >$(BASELINE_DIR)/build.log 2>&1 || \
	  echo "the baseline tree $(BASELINE) did not build (see $(BASELINE_DIR)/build.log)"; \
	else echo "no commit $(BASELINE) here: keys a second without the baseline tree"; fi
	@for b in $(BUILD)/bench_*; do [ -x $$b ] && KOB_BASELINE=$(abspath $(BASELINE_DIR)/build) \
	  KOB_PLAYER_PAGE=$(abspath $(BUILD))/bench-player.html $$b; done
	@# The player page's frame times in headless Chromium (bench_animation wrote the page).
	@if command -v node >/dev/null && command -v chromium >/dev/null && [ -s $(BUILD)/bench-player.html ]; then \
	  echo "player page in chromium:"; node --experimental-websocket --no-warnings bench/player_frames.mjs \
	    "$$(command -v chromium)" $(abspath $(BUILD))/bench-player.html 6; fi

clean:
	rm -rf $(BUILD) build-san build-fuzz build-release build-clang-debug
