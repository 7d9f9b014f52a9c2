# The front door: `make run` builds and starts the program, `make test` builds and runs every
# test. Both install the Debian packages they need first (scripts/packages.txt).
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize test-tsan fuzz format-check format deb clean

all: build

deps:
	scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The program's exit status is how it says how it was closed (1 close box, 18 the window
# manager, 2 no display), not a failure: it is reported and make succeeds.
run: build
	@status=0; $(BUILD)/velmora || status=$$?; scripts/describe-exit.sh $$status

# The end-to-end tests need an X server and a window manager: with-display.sh starts Xvfb and
# openbox for the run and stops them afterwards.
test: build
	scripts/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The C++ sources against .clang-format (clang-format 14); `make format` rewrites them.
format-check: deps
	scripts/format-check.sh

format: deps
	scripts/format-check.sh --fix

# A Debian package from a copy of the tracked files, so the source tree gets none of
# dpkg-buildpackage's output; the .deb lands in $(BUILD)/deb/.
deb: deps
	scripts/install-deps.sh packaging/packages.txt
	scripts/build-deb.sh $(BUILD)/deb $(JOBS)

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer, leaks included, in a
# build folder of its own.
test-sanitize: deps
	JOBS=$(JOBS) scripts/test-sanitize.sh build-sanitize

# The tests that start threads under ThreadSanitizer, in build-tsan.
test-tsan: deps
	JOBS=$(JOBS) scripts/test-tsan.sh build-tsan

# Every fuzz target for SECONDS each, on every core, built with clang in build-fuzz; what adds
# coverage is merged into fuzz/corpus/ (fuzz/README.md).
SECONDS ?= 60
fuzz:
	scripts/fuzz.sh $(SECONDS)

clean:
	rm -rf $(BUILD)
