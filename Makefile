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

.PHONY: all build play test test-release test-sanitize test-fuzz fuzz bench bench-window clean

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

test: test-release test-sanitize test-fuzz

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
