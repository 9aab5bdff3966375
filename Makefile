# Set-up and everyday commands. `make run` and `make test` work on a fresh
# Debian machine: they install what is missing first.
JOBS        ?= $(shell nproc)
BUILD       ?= build
ASAN_BUILD  ?= build-asan
BENCH_BUILD ?= build-release
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 30
# Seconds one input may run before libFuzzer reports it as a hang. The
# natives' saved inputs are recorded runs of many groups, each booting a host
# of its own, which take up to a minute each in the fuzzing build: that
# target is given as long as its own replays allow an input.
FUZZ_TIMEOUT ?= 10
FUZZ_LONG_TIMEOUT ?= 300
FUZZ_LONG_TARGETS ?= NativesFuzz
CMAKE_GEN   := -G Ninja

.PHONY: all deps build run test bench fuzz clean tsan

all: build

deps:
	@.ci/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Plays the bundled sample game (headless when there is no display).
run: build
	@$(BUILD)/bin/orrivel /L$(CURDIR)/$(BUILD)/sample-game

# Every new allocation is filled whole with a byte that is neither zero nor
# the sanitizer's usual one, so a test that reads memory nobody wrote fails
# here as it would in a build without the sanitizers.
# The runtime's own record of each library's thread-local block is left off:
# it takes a block that malloc happened to place 16 bytes past a page start
# for one with a header of an old C library, reads a start and a size from
# the allocator's chunk header there, and its exit leak scan then crashes
# ("Tracer caught signal 11") after every test passed. The blocks are still
# scanned, as the heap objects the thread's vector of blocks points to.
TEST_ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:max_malloc_fill_size=2147483647:malloc_fill_byte=90:intercept_tls_get_addr=0

# The sanitizer build keeps line tables only: a report names the file and
# line of each frame, and the build compiles and links in far less time than
# with full debug information. The tests' own sources are compiled without
# optimisation: they are mostly glue around the engine, whose code keeps -O1,
# and optimising them cost more than half of their compile time.
TEST_DEBUG_FLAGS ?= -g1 -O1
TEST_CODE_FLAGS  ?= -O0

test: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS_DEBUG="$(TEST_DEBUG_FLAGS)" -DORRIVEL_TEST_CODE_FLAGS="$(TEST_CODE_FLAGS)" \
	    -DORRIVEL_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=$(TEST_ASAN_OPTIONS) \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest -j $(JOBS) --output-on-failure --timeout 300

bench: deps
	@cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DORRIVEL_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BENCH_BUILD)/bin/bench_*; do echo "== $$b"; $$b $(BENCH_ARGS) || exit 1; done

# Every target runs, whatever the ones before it found; the failures are
# listed at the end, each with the tail of its log, and fail the rule.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DORRIVEL_FUZZ=ON -DORRIVEL_TESTS=OFF -DORRIVEL_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@failed=""; \
	for f in $(FUZZ_BUILD)/bin/fuzz_*; do \
	    [ -x "$$f" ] || continue; \
	    name=$${f##*/fuzz_}; \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$name $(FUZZ_BUILD)/artifacts; \
	    [ -d fuzz/corpus/$$name ] && cp -n fuzz/corpus/$$name/* $(FUZZ_BUILD)/corpus/$$name/ 2>/dev/null; \
	    timeout=$(FUZZ_TIMEOUT); \
	    case " $(FUZZ_LONG_TARGETS) " in *" $$name "*) timeout=$(FUZZ_LONG_TIMEOUT);; esac; \
	    echo "== fuzz $$name ($(FUZZ_SECONDS) s)"; \
	    $$f -max_total_time=$(FUZZ_SECONDS) -timeout=$$timeout -rss_limit_mb=2048 -print_final_stats=0 \
	        -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$name- $(FUZZ_BUILD)/corpus/$$name 2>$(FUZZ_BUILD)/fuzz-$$name.log \
	      || { echo "!! fuzz $$name failed"; failed="$$failed $$name"; }; \
	done; \
	[ -z "$$failed" ] && exit 0; \
	for name in $$failed; do \
	    echo "== failed: fuzz $$name ($(FUZZ_BUILD)/fuzz-$$name.log)"; tail -40 $(FUZZ_BUILD)/fuzz-$$name.log; \
	done; \
	echo "fuzz: $$(echo $$failed | wc -w) target(s) failed:$$failed"; \
	exit 1

# The thread tests, the preloader, the movie pipeline, the movie frame
# surface and the game run on the worker thread (its input from the main
# thread's messages, its services, its own pass, the pointer, screen mode
# and activation the main thread changes under its scripts, its window on
# the virtual display with the main thread's dialogs over it, and the boxes
# the worker asks the main thread for), two threads drawing through the
# pixel-operation library at once, and the input method's composition the
# window thread writes while the worker draws it, and the session's end
# (a session manager's save request, the display lost), under ThreadSanitizer.
# The fuzz targets' replays (one is named after the movie stream) are not
# built here and are left out.
TSAN_BUILD  ?= build-tsan
TSAN_TESTS  ?= Preloader|BgAnimeTest|WorkerThread|Event|CriticalSection|ScopedLock|ComThread|JobHandle|Thread|SoundBuffer|SoundDevice|SdlAudio|PcmAudioSink|Movie|StreamSound|SoundSystem|WorkerInput|WorkerWindowState|WorkerScreenSwitch|BaseServicesProgram|NativeCellsProgram|InGameBoxesWalk|PixelOpCallLock|ImeCompositionHandover|WorkerBoxes|SessionEndProgram|DrawnPicturesProgram
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	    -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
	    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" -DORRIVEL_BENCH=OFF -DORRIVEL_TEST_CASE_TIMEOUT=300 >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_base test_resource test_platform test_raster test_sound test_moviedll test_game test_display test_effect test_natives
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	    ctest -j $(JOBS) --output-on-failure --timeout 300 -R '$(TSAN_TESTS)' -E '^fuzz_replay_'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
