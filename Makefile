# The front door: `make run` builds and starts the program, `make test` builds and runs every
# test. Both install the Debian packages they need first (scripts/packages.txt).
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize fuzz clean

all: build

deps:
	scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/velmora

# The end-to-end tests need an X server and a window manager: with-display.sh starts Xvfb and
# openbox for the run and stops them afterwards.
test: build
	scripts/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leaks included, in a
# build folder of its own.
test-sanitize: deps
	JOBS=$(JOBS) scripts/test-sanitize.sh build-sanitize

# Every fuzz target for SECONDS each, on every core, built with clang in build-fuzz; what adds
# coverage is merged into fuzz/corpus/ (fuzz/README.md).
SECONDS ?= 60
fuzz:
	scripts/fuzz.sh $(SECONDS)

clean:
	rm -rf $(BUILD)
