# The two commands of the README: `make run` builds and starts Havenlist, `make test` builds and
# runs every test. Both install the Debian packages they need first. `make deb` builds the Debian
# package into $(BUILD)/. `make bench` builds the benchmarks in build-bench/ and prints the
# performance table.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test test-unit test-asan test-fuzz build deps deb bench

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/bin/havenlist

# `make test` runs, in order: the normal build's tests, each fuzz target for a bounded time, and
# every test again under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= build-asan
FUZZ_SECONDS ?= 60

test: test-unit test-fuzz test-asan

test-unit: build
	cd $(BUILD) && $(CURDIR)/scripts/ctest-all.sh --output-on-failure -j$(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHAVENLIST_SANITIZE=ON -DHAVENLIST_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CURDIR)/scripts/ctest-all.sh --output-on-failure -j$(JOBS)

test-fuzz: deps
	./scripts/fuzz.sh $(FUZZ_SECONDS)

deb: deps
	./scripts/build-deb.sh $(BUILD)

bench: deps
	./scripts/bench.sh
