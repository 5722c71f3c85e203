# Entry points: `make run` installs what is missing, builds and starts Pelko; `make test` builds and runs every test;
# `make fuzz` runs the fuzz drivers long in a sanitizer build (HACKING.md).
.PHONY: deps configure build run test fuzz bench clean

deps:
	@bash scripts/install-deps.sh

build/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset default

configure: deps build/build.ninja

build: configure
	cmake --build --preset default

# Running needs only the program, not the tests.
run: configure
	cmake --build --preset default --target pelko
	bash scripts/run-app.sh build/bin/pelko $(ARGS)

# `build` installed every tool the tests use (deps), so a test that finds one missing fails instead of skipping.
test: build
	PELKO_TEST_TOOLS_INSTALLED=1 bash scripts/run-tests.sh build

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash scripts/run-fuzz.sh build-fuzz $${PELKO_FUZZ_INPUTS:-100000}

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	bash scripts/run-bench.sh build-bench

clean:
	rm -rf build build-rel build-bench build-fuzz
