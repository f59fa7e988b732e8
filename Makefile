# The two commands of the contract: `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build test test-tsan fuzz-build demo bench fuzz lint clean

all: build

deps:
	bash scripts/install-deps.sh

# Warnings are errors on the CI path (`make test`); a plain build only shows them.
WERROR ?= OFF

build: deps
	cmake --preset dev -DGAMESHELL_WERROR=$(WERROR)
	cmake --build --preset dev -j $(JOBS)

# Everything in the dev build, then the threaded tests again under ThreadSanitizer.
test: WERROR = ON
test: build
	ctest --preset dev -j $(JOBS)
	$(MAKE) test-tsan WERROR=$(WERROR)
	$(MAKE) fuzz-build

test-tsan:
	cmake --preset tsan -DGAMESHELL_WERROR=$(WERROR)
	cmake --build --preset tsan -j $(JOBS) --target tsan_tests
	ctest --preset tsan -j $(JOBS)

# The fuzz targets are built (not run) with every test run, so they cannot stop building unseen.
fuzz-build:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets

demo: build
	bash examples/demo/run.sh build/dev/app/gameshell

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	bash bench/run.sh build/release/bench

fuzz: deps
	bash fuzz/run.sh

# clang-format and clang-tidy over the files changed since main (LINT_BASE=rev to choose).
lint:
	bash scripts/lint.sh $(LINT_BASE)

clean:
	rm -rf build
