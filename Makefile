# Front door: every target installs what it needs, configures and builds first.
.PHONY: deps build run test test-asan fuzz bench screenshot demo-reference crosscheck clean

JOBS ?= $(shell nproc)
# CI sets WERROR=ON: warnings fail the build.
WERROR ?= OFF

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset default -DVELMORA_WERROR=$(WERROR)
	cmake --build --preset default -j $(JOBS)

run: build
	./scripts/run-demo.sh

test: build
	./scripts/run-tests.sh build

test-asan: deps
	cmake --preset asan -DVELMORA_WERROR=$(WERROR)
	cmake --build --preset asan -j $(JOBS)
	./scripts/run-tests.sh build-asan

fuzz: deps
	cmake --preset fuzz -DVELMORA_WERROR=$(WERROR)
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/run-fuzzers.sh build-fuzz

# The README's pictures: the demo's first frames on a virtual display, and with the overlay
# shown (F1).
screenshot: build
	./scripts/capture-demo.sh docs/screenshot.png 2 build
	./scripts/capture-demo.sh docs/screenshot-overlay.png 3 build F1

# The end-to-end test's reference picture of the demo's first frame, after its look changed on
# purpose: the test writes what it sees to tests/demo/reference/first_frame.png. Look at it
# before committing it.
demo-reference: build
	VELMORA_UPDATE_DEMO_REFERENCE=1 ./scripts/run-tests.sh build -R '^demo_end_to_end_test$$'

bench: build
	./scripts/run-benchmarks.sh build

crosscheck:
	./cross/crosscheck.sh

clean:
	rm -rf build build-asan build-fuzz
