# Vellumix — the two commands a new user types: `make run` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
ARGS    ?=
PREFIX  ?= /usr/local
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench fuzz install clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the editor on the user's display; without one, under Xvfb with a screenshot of the window.
run: build
	@scripts/run-vellumix $(BUILD)/bin/vellumix $(ARGS)

test: build
	@cd $(BUILD) && xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: build
	@scripts/run-benchmarks $(BUILD)

# Fuzzes the text codec (clang, libFuzzer) for FUZZ_SECONDS, starting from the test corpus.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S fuzz -B $(BUILD)/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS)
	@mkdir -p $(BUILD)/fuzz/corpus
	@$(BUILD)/fuzz/codec_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(BUILD)/fuzz/ $(BUILD)/fuzz/corpus tests/io/corpus

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	@rm -rf $(BUILD)
