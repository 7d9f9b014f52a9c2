# The front door: `make run` builds and starts the program, `make test` builds and runs every
# test, `make deb` builds the Debian package. Each first installs the Debian packages it uses
# that are missing (scripts/install-deps.sh, one line per step, apt's output in
# $(BUILD)/install-deps.log): `make`, `make build` and `make run` those for building and
# running the program (scripts/packages-build.txt), `make test` the test ones as well
# (scripts/packages-test.txt), `make deb` the packaging tools (packaging/packages.txt) and the
# package's Build-Depends.
BUILD ?= build
JOBS ?= $(shell nproc)
export VELMORA_DEPS_LOG := $(abspath $(BUILD))/install-deps.log
# The sub-makes of the CMake build say nothing about the directories they enter.
MAKEFLAGS += --no-print-directory

# Every compile goes through ccache (cmake/CompilerCache.cmake), which keeps objects between
# builds in its default place: a second checkout or a fresh build folder builds in a fraction
# of the time.
CMAKE_CONFIGURE = cmake -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_WERROR=ON -DVELMORA_CCACHE=ON

.PHONY: all deps deps-build configure configure-program build run test test-sanitize test-tsan \
  fuzz format-check format deb deb-check clean

all: build

deps-build:
	@scripts/install-deps.sh scripts/packages-build.txt

deps:
	@scripts/install-deps.sh scripts/packages-build.txt scripts/packages-test.txt

# Configured once; after that `cmake --build` itself configures again when a CMakeLists.txt
# changed. `make build` and `make run` take any configured tree as it is, or make one without
# the tests (which need packages they do not install); `make test` turns the tests on where
# they are off.
configure-program: deps-build
	@test -f $(BUILD)/CMakeCache.txt || $(CMAKE_CONFIGURE) -DBUILD_TESTING=OFF

configure: deps
	@grep -qx 'BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	  $(CMAKE_CONFIGURE) -DBUILD_TESTING=ON

build: configure-program
	cmake --build $(BUILD) -j$(JOBS)

# Only the program is built. Its exit status is how it says how it was closed (1 close box,
# 18 the window manager, 2 no display), not a failure: it is reported and make succeeds.
run: configure-program
	cmake --build $(BUILD) -j$(JOBS) --target velmora
	@status=0; $(BUILD)/velmora || status=$$?; scripts/describe-exit.sh $$status

# Each end-to-end test starts the desktop session it runs in (scripts/with-session.sh: Xvfb
# and openbox, or a headless mutter, sway or KWin) and stops it afterwards.
test: configure
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The C++ sources against .clang-format (clang-format 14); `make format` rewrites them.
format-check: deps
	scripts/format-check.sh

format: deps
	scripts/format-check.sh --fix

# The source package (an orig tarball of the tracked files, as they are now, and debian/) and
# the .deb built from it under $(BUILD)/deb/, so the source tree gets none of
# dpkg-buildpackage's output; then lintian. DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES apply.
deb:
	@scripts/install-deps.sh packaging/packages.txt
	@scripts/install-deps.sh --build-depends .
	scripts/build-deb.sh $(BUILD)/deb $(JOBS)

# The package built as a build daemon builds it: in a fresh Debian 12 chroot with only its
# declared Build-Depends, tests included, then its autopkgtest there (a few minutes; not part
# of CI's run).
deb-check:
	@scripts/install-deps.sh packaging/packages.txt packaging/deb-check-packages.txt
	JOBS=$(JOBS) scripts/deb-check.sh $(BUILD)/deb-check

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
