# Entry points: `make run` installs what is missing, builds and starts Pelko; `make test` builds and runs every test.
.PHONY: deps configure build run test bench clean

deps:
	@bash scripts/install-deps.sh

build/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset default

configure: deps build/build.ninja

build: configure
	cmake --build --preset default

run: build
	bash scripts/run-app.sh build/bin/pelko $(ARGS)

test: build
	bash scripts/run-tests.sh build

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	bash scripts/run-bench.sh build-bench

clean:
	rm -rf build build-rel build-bench
