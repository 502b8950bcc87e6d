# Two entry points: `make run` and `make test`. Both install missing packages first.
BUILD ?= build
JOBS  ?= $(shell nproc)
PKGS  := cmake g++ make libgtest-dev clang libclang-rt-dev tmux locales coreutils
WORK  ?= work

.PHONY: deps build run test test-sanitize fuzz bench clean

deps:
	@missing=""; for p in $(PKGS); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p $(WORK)
	@cd $(WORK) && { ls | grep -qix active.cfg || $(abspath $(BUILD))/kobaltine --init; }
	cd $(WORK) && $(abspath $(BUILD))/kobaltine

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DKOB_SANITIZE=ON >/dev/null
	cmake --build build-san -j $(JOBS)
	cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -E '^e2e_'

fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKOB_FUZZ=ON -DKOB_TESTS=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz_*; do [ -x $$f ] && $$f -max_total_time=$${FUZZ_SECONDS:-60} -rss_limit_mb=2048 || exit 1; done

# The benchmarks' peers: libvterm for the interpreter, vim for start-up.
bench: PKGS += libvterm-dev vim
bench: build
	@for b in $(BUILD)/bench_*; do [ -x $$b ] && $$b; done

clean:
	rm -rf $(BUILD) build-san build-fuzz
