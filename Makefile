# Vellumix — the two commands a new user types: `make run` and `make test`.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
ARGS    ?=
PREFIX  ?= /usr/local
CMAKE_FLAGS ?=

.PHONY: all deps configure build build-program run test test-asan bench fuzz fuzz-pascal install deb screenshots clean

all: build

# What to install: `run` for building and starting the program, `test` adds the test tools, `bench` the
# programs measured beside ours, `fuzz` clang (scripts/install-deps explains each).
PURPOSE ?= test
deps:
	@scripts/install-deps $(PURPOSE)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone: the tests are built only where their tools are installed.
build-program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vellumix vellumix-script

# Starts the editor on the user's display; without one, under Xvfb with a screenshot of the window.
run: PURPOSE = run
run: build-program
	@scripts/run-vellumix $(BUILD)/bin/vellumix $(ARGS)

# A test that hangs fails after TEST_TIMEOUT seconds instead of holding up the run.
TEST_TIMEOUT ?= 300
test: CMAKE_FLAGS += -DVELLUMIX_REQUIRE_TESTS=ON
test: build
	@cd $(BUILD) && xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS) $(CTEST_ARGS)

bench: PURPOSE = bench
bench: build
	@scripts/run-benchmarks $(BUILD)

# Fuzzes the text codec (clang, libFuzzer) for FUZZ_SECONDS, starting from the test corpus.
FUZZ_SECONDS ?= 60
fuzz: PURPOSE = fuzz
fuzz: deps
	@cmake -S fuzz -B $(BUILD)/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS)
	@mkdir -p $(BUILD)/fuzz/corpus
	@$(BUILD)/fuzz/codec_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(BUILD)/fuzz/ $(BUILD)/fuzz/corpus tests/io/corpus

# The script engine's fuzz targets, each for FUZZ_SECONDS, starting from the engine's test corpus.
fuzz-pascal: PURPOSE = fuzz
fuzz-pascal: deps
	@cmake -S fuzz -B $(BUILD)/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS) --target pascal_compile_fuzz pascal_run_fuzz
	@mkdir -p $(BUILD)/fuzz/pascal-compile $(BUILD)/fuzz/pascal-run
	@$(BUILD)/fuzz/pascal_compile_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 -artifact_prefix=$(BUILD)/fuzz/ $(BUILD)/fuzz/pascal-compile tests/pascal/corpus
	@$(BUILD)/fuzz/pascal_run_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 -artifact_prefix=$(BUILD)/fuzz/ $(BUILD)/fuzz/pascal-run tests/pascal/corpus

# Every test label under AddressSanitizer, LeakSanitizer and UBSan, in a build of its own (VELLUMIX_SANITIZE),
# the X11 tests under xvfb-run as `make test` runs them. Leaks that third-party libraries keep on purpose
# for the life of the process are listed in tests/sanitizer/lsan.supp; none of ours may be.
test-asan: CMAKE_FLAGS += -DVELLUMIX_REQUIRE_TESTS=ON
test-asan: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLUMIX_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS) $(CTEST_ARGS)

# Starts the program under Xvfb on docs/samples, opens its main dialogs and saves them to docs/screenshots,
# scaled by SCREENSHOT_SCALE as on a high-resolution screen.
SCREENSHOT_SCALE ?= 2
screenshots: build
	@xvfb-run -a -s "-screen 0 3200x2400x24" $(BUILD)/bin/vellumix-screenshots docs/samples docs/screenshots $(SCREENSHOT_SCALE)

install: PURPOSE = run
install: build-program
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package $(BUILD)/vellumix_<version>_<arch>.deb; `apt-get install ./…deb` installs it.
deb: PURPOSE = deb
deb: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vellumix_deb
	@echo "Paket: $$(ls -t $(BUILD)/vellumix_*.deb | head -n 1)"

clean:
	@rm -rf $(BUILD)
