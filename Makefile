# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
RUN_DIR ?= build-release
SANITIZED_DIR ?= build-sanitized
FUZZ_DIR ?= build-fuzz
TSAN_DIR ?= build-tsan
SECONDS ?= 60
SANITIZED_TESTS ?=
TSAN_TESTS ?= window_teardown_test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-sanitized test-tsan fuzz bench clean

all: build

deps:
	scripts/install-deps.sh $(BUILD_DIR)

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# The application a user runs is an optimised build with debug symbols, in a folder of its own, so
# the tests keep their Debug build with assertions. The pinned agent CLIs are installed beside it
# and found by the application after those on PATH (scripts/run-app.sh).
run:
	scripts/install-deps.sh $(RUN_DIR)
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=OFF \
		-DCORVANE_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(RUN_DIR) --parallel $(JOBS) --target corvane
	scripts/run-app.sh $(RUN_DIR)

test: deps build
	scripts/run-tests.sh $(BUILD_DIR) $(JOBS)

# The suite built with AddressSanitizer and UndefinedBehaviorSanitizer (GCC). SANITIZED_TESTS names
# the test binaries to build and run (their targets; corvane_fuzz_targets for the fuzz replays);
# empty, the default: every test.
test-sanitized:
	scripts/install-deps.sh $(SANITIZED_DIR)
	cmake -S . -B $(SANITIZED_DIR) -G Ninja -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZED_DIR) --parallel $(JOBS) $(if $(SANITIZED_TESTS),--target $(SANITIZED_TESTS))
	ASAN_OPTIONS=$${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1} UBSAN_OPTIONS=$${UBSAN_OPTIONS:-print_stacktrace=1} \
		CORVANE_TEST_LABELS="$(SANITIZED_TESTS)" CORVANE_TEST_TIMEOUT=900 scripts/run-tests.sh $(SANITIZED_DIR) $(JOBS)

# The test binaries named by TSAN_TESTS built with ThreadSanitizer (GCC); the runs start children, so
# a forked child may run on (die_after_fork=0) until it execs. Qt's own libraries are not
# instrumented: scripts/tsan.supp names the reports that lie wholly inside them.
test-tsan:
	scripts/install-deps.sh $(TSAN_DIR)
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCORVANE_SANITIZE_THREAD=ON -DCORVANE_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) --parallel $(JOBS) --target $(TSAN_TESTS)
	TSAN_OPTIONS=$${TSAN_OPTIONS:-die_after_fork=0:halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan.supp} \
		CORVANE_TEST_LABELS="$(TSAN_TESTS)" CORVANE_TEST_TIMEOUT=900 scripts/run-tests.sh $(TSAN_DIR) $(JOBS)

# Every fuzz target for SECONDS seconds (libFuzzer; clang 16).
fuzz:
	CORVANE_FUZZ_DEPS=1 scripts/install-deps.sh
	CC=clang-16 CXX=clang++-16 cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_FUZZ=ON \
		-DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) --target corvane_fuzz_targets --parallel $(JOBS)
	scripts/run-fuzz.sh $(FUZZ_DIR) $(SECONDS)

# The benchmarks of ten real runs at once use the tests' mock servers and the pinned CLIs: the tests
# are configured, and only the benchmarks and what they use are built.
bench:
	scripts/install-deps.sh $(BENCH_DIR)
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) --parallel $(JOBS) --target corvane_benchmarks
	scripts/run-benchmarks.sh $(BENCH_DIR)

clean:
	rm -rf $(BUILD_DIR) $(RUN_DIR) $(BENCH_DIR) $(SANITIZED_DIR) $(TSAN_DIR) $(FUZZ_DIR)
