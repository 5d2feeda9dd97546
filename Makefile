# Front door: every target installs what it needs, configures and builds first.
.PHONY: deps build run test test-asan fuzz bench clean

JOBS ?= $(shell nproc)

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	./scripts/run-demo.sh

test: build
	./scripts/run-tests.sh build

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	./scripts/run-tests.sh build-asan

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/run-fuzzers.sh build-fuzz

bench: build
	./scripts/run-benchmarks.sh build

clean:
	rm -rf build build-asan build-fuzz
