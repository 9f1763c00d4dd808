# The README's two commands: `make play` and `make test`. Everything else wraps CMake.
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
BENCH_FLAGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs; `make fuzz FUZZ_SECONDS=600` for a long run by hand.
FUZZ_SECONDS ?= 15
# CI replays the same fuzz runs every time (a finding there can be reproduced); by hand each run
# explores afresh.
FUZZ_SEED ?= $(if $(CI),20261222,0)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# The browser build: emscripten's CMake build in WEB_BUILD, the site it makes in WEB_SITE.
WEB_BUILD ?= build-emscripten
WEB_SITE ?= build-web
WEB_PORT ?= 8080
# Debian's emscripten finds its acorn there when the machine's node is not Debian's own.
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
# Where the browser test, its benchmark and the suites' browser rows find the page.
export SKYVOLTA_SITE := $(abspath $(WEB_SITE))

.PHONY: all build play play-gif test test-release test-sanitize test-fuzz test-web fuzz bench \
  bench-window web web-test-deps serve-web bench-web clean

all: build

build:
	@tools/ensure-deps build
	cmake -S . -B $(BUILD) -DSKYVOLTA_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

play:
	@tools/ensure-deps play
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	@if [ -x $(BUILD)/skyvolta ]; then exec $(BUILD)/skyvolta; \
	else echo "make play: no interactive front-end is built yet; try $(BUILD)/skyvolta-replay"; exit 1; fi

# The README's moving picture, made by the replay tool from its key script.
play-gif: build
	$(BUILD)/skyvolta-replay --keys docs/play.keys --gif docs/play.gif

# The page first, so that the suites' browser rows play it; then the browser's own test.
test: web-test-deps test-release test-sanitize test-fuzz test-web

test-release:
	@tools/ensure-deps test
	cmake -S . -B $(BUILD) -DSKYVOLTA_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	@tools/ensure-deps test
	cmake -S . -B $(ASAN_BUILD) -DSKYVOLTA_WERROR=ON -DSKYVOLTA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The game as a web page in $(WEB_SITE)/, for any static web host.
web:
	@tools/ensure-deps web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DSKYVOLTA_WERROR=ON \
	  -DSKYVOLTA_SITE_DIR=$(abspath $(WEB_SITE))
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The page on http://127.0.0.1:$(WEB_PORT)/ for local play; Ctrl+C stops it.
serve-web: web
	node frontends/web/serve.mjs $(WEB_SITE) $(WEB_PORT)

# What the browser rows of the suites and the browser test need: the page, Chromium and the test's
# packages (from the committed lock file).
web-test-deps: web
	@tools/ensure-deps test
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# The page played end to end in headless Chromium, its pictures checked against the replay tool's.
test-web: web-test-deps
	cmake -S . -B $(BUILD) -DSKYVOLTA_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target skyvolta-replay
	SKYVOLTA_REPLAY=$(abspath $(BUILD))/skyvolta-replay node --test tests/web/e2e_web.test.mjs

# The page's sizes, its time to the title and its frame pacing over a played minute.
bench-web: web-test-deps
	node tests/web/bench.mjs

# The window's frame pacing, CPU use and key latency, on a virtual display (not part of test).
bench-window:
	@tools/ensure-deps test
	cmake -S . -B $(BUILD) -DSKYVOLTA_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target skyvolta-window-bench
	bench/window_bench.sh $(BUILD)

# A release build of the benchmarks alone; the report ends with each figure over its floor.
bench:
	@tools/ensure-deps bench
	cmake -S . -B $(BENCH_BUILD) -DSKYVOLTA_WERROR=ON -DSKYVOLTA_BENCH=ON -DSKYVOLTA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target skyvolta_bench skyvolta_terminal_bench
	$(BENCH_BUILD)/bench/skyvolta_bench $(BENCH_FLAGS)
	$(BENCH_BUILD)/bench/skyvolta_terminal_bench $(BENCH_FLAGS)

# The libFuzzer targets, built with clang in their own folder and run side by side for a bounded
# time; any finding fails the run and leaves its input in $(FUZZ_BUILD)/fuzz/TARGET/.
fuzz:
	@tools/ensure-deps fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DSKYVOLTA_FUZZ=ON -DSKYVOLTA_TESTS=OFF \
	  -DSKYVOLTA_WERROR=ON -DSKYVOLTA_FUZZ_SECONDS=$(FUZZ_SECONDS) -DSKYVOLTA_FUZZ_SEED=$(FUZZ_SEED) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS)

test-fuzz: fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WEB_SITE)
