# The two commands a fresh machine needs: `make demo` and `make test`.
# Each installs what is missing, builds, and runs.

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps demo test bench fuzz install clean

all: demo

deps:
	@scripts/install-deps

build/release/build.ninja:
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_TESTS=OFF

build/test/build.ninja:
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQEL_SANITIZE=ON

build/bench/build.ninja:
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_TESTS=OFF -DQEL_BENCH=ON

build/fuzz/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_FUZZ=ON

demo: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	scripts/demo.sh build/release

test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	cd build/test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)
	scripts/run-bench.sh build/bench

fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS)
	scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

install: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	cmake --install build/release

clean:
	rm -rf build
