# The two set-up commands are `make run` and `make test`; the other targets
# serve CI and the developers.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
ABS_BUILD := $(abspath $(BUILD))
TRIAL := $(ABS_BUILD)/trial
CMAKE_FLAGS := -G Ninja -DMORFETA_WERROR=ON

.PHONY: run test build deps asan fuzz package package-install-test trial-archive clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/build.ninja
	@ninja -C $(BUILD) -j $(JOBS)

# Starts Morfeta on a scratch copy of the trial archive, made the first time,
# so the archive shipped in examples/ never changes.
run: build
	@if [ ! -e $(TRIAL)/DESCRIVE.MRF ]; then \
	  mkdir -p $(TRIAL) && cp examples/*.MRF $(TRIAL)/ && \
	  echo "Trial archive copied to $(TRIAL)"; fi
	@cd $(TRIAL) && exec $(ABS_BUILD)/src/morfeta

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@cmake --preset asan >/dev/null
	@ninja -C build-asan -j $(JOBS)
	@JOBS=$(JOBS) scripts/run-sanitized-tests build-asan

# Each fuzz target for FUZZ_SECONDS seconds on its corpus in fuzz/corpus/.
fuzz:
	@scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@ninja -C build-fuzz -j $(JOBS) fuzzers
	@scripts/run-fuzzers build-fuzz/fuzz $(FUZZ_SECONDS)

# The Debian package, checked: build/morfeta_<version>_<arch>.deb.
package: build
	@rm -f $(BUILD)/morfeta_*.deb
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@scripts/check-package $(BUILD)/morfeta_*.deb

# CI: also installs the package, tries it and removes it again (root).
package-install-test: package
	@scripts/check-package --install $(BUILD)/morfeta_*.deb

# Rewrites examples/ from scripts/trial-archive-notes.txt.
trial-archive:
	@python3 scripts/make-trial-archive.py scripts/trial-archive-notes.txt examples

clean:
	@rm -rf $(BUILD) build-asan build-fuzz
