# A thin front on the CMake presets. Each target installs what is missing, configures and builds.

PRESET ?= release
JOBS ?= $(shell getconf _NPROCESSORS_ONLN)
CMAKE_ARGS ?=
BENCH_ARGS ?=
FUZZ_SECONDS ?= 900
FUZZ_TARGETS ?=
# Processes for each fuzzer, which then run at once and go on past their findings.
FUZZ_FORK ?=
SOURCES = $(shell find zelo standin tests examples bench fuzz -name '*.[ch]pp' 2>/dev/null)

.PHONY: test sanitize demo bench fuzz check-install check-clang format check-format configure clean

test: configure
	cmake --build --preset $(PRESET)
	ctest --preset $(PRESET) --parallel $(JOBS) --progress

sanitize:
	$(MAKE) test PRESET=sanitize

# Quiet but for the build and the tour itself. A build that is configured already needs only ninja,
# which configures again by itself when a CMakeLists.txt has changed.
demo:
	@if [ -n "$(CMAKE_ARGS)" ] || [ ! -f build/$(PRESET)/build.ninja ]; then \
	  scripts/setup && cmake --preset $(PRESET) --log-level=WARNING $(CMAKE_ARGS) >/dev/null; fi
	@cmake --build --preset $(PRESET) --target demo

bench: configure
	cmake --build --preset $(PRESET) --target zelo_bench
	build/$(PRESET)/bench/zelo_bench $(BENCH_ARGS)

check-install: configure
	cmake --build --preset $(PRESET) --target zelo_standin
	tests/install/run build/$(PRESET)

check-clang:
	@scripts/setup clang
	cmake --preset clang --log-level=WARNING $(CMAKE_ARGS)
	cmake --build --preset clang

fuzz:
	@scripts/setup clang
	cmake --preset fuzz --log-level=WARNING $(CMAKE_ARGS)
	cmake --build --preset fuzz --parallel $(JOBS)
	scripts/fuzz $(if $(FUZZ_FORK),--fork $(FUZZ_FORK)) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

format:
	@clang-format -i $(SOURCES)

check-format:
	@clang-format --dry-run --Werror $(SOURCES)

configure:
	@scripts/setup
	cmake --preset $(PRESET) --log-level=WARNING $(CMAKE_ARGS)

clean:
	rm -rf build
