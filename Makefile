# The two set-up commands are `make run` and `make test`; `make help` lists
# the others. A `## text` after a target's name is its line in `make help`.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
ABS_BUILD := $(abspath $(BUILD))
TRIAL := $(ABS_BUILD)/trial
CMAKE_FLAGS := -G Ninja -DMORFETA_WERROR=ON

.PHONY: help run test test-clang format-check build program deps asan tsan fuzz package package-install-test rebuild-test install \
        uninstall trial-archive clean

help: ## this list
	@echo "make TARGET [VARIABLE=value ...]; the targets:"
	@sed -n 's/^\([a-z-]*\):.*## \(.*\)/\1|\2/p' $(firstword $(MAKEFILE_LIST)) | \
	  awk -F'|' '{ printf "  %-22s %s\n", $$1, $$2 }'
	@echo "Variables: BUILD=$(BUILD) JOBS=$(JOBS) PREFIX=$(PREFIX) DESTDIR=$(DESTDIR)" \
	  "FUZZ_SECONDS=$(FUZZ_SECONDS)"

deps: ## install the Debian packages the build needs (as root; otherwise says how)
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/build.ninja ## build everything: the program and the tests
	@ninja -C $(BUILD) -j $(JOBS)

program: deps $(BUILD)/build.ninja ## build the program alone
	@ninja -C $(BUILD) -j $(JOBS) morfeta

# The scratch copy is made the first time, so the archive shipped in
# examples/ never changes; `make clean` removes it with the build tree.
run: program ## build the program and start it on a scratch copy of the trial archive
	@if [ ! -e $(TRIAL)/DESCRIVE.MRF ]; then \
	  mkdir -p $(TRIAL) && cp examples/*.MRF $(TRIAL)/; fi
	@printf "Trial archive, a scratch copy that 'make clean' removes:\n  %s\n" "$(TRIAL)"
	@cd $(TRIAL) && exec $(ABS_BUILD)/src/morfeta

test: build ## build and run every test; lists the tests that skipped, and why
	@cd $(BUILD) && status=0 && ctest --output-on-failure -j $(JOBS) || status=$$?; \
	  $(CURDIR)/scripts/report-skipped-tests . && exit $$status

test-clang: ## build and run every test with clang, in build-clang
	@scripts/install-deps clang
	@cmake --preset clang >/dev/null
	@ninja -C build-clang -j $(JOBS)
	@cd build-clang && ctest --output-on-failure -j $(JOBS)

format-check: ## the lines changed since main laid out as .clang-format says
	@scripts/install-deps clang
	@scripts/check-format

asan: deps ## the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
	@cmake --preset asan >/dev/null
	@ninja -C build-asan -j $(JOBS)
	@JOBS=$(JOBS) scripts/run-sanitized-tests build-asan

# The programs whose tests run threads: the engine's scan, the command line
# (search, export, import beside readers) and the screens that search.
TSAN_LABELS := search cli screens
space := $(subst ,, )
tsan: deps ## the search, command-line and screen tests under ThreadSanitizer
	@cmake --preset tsan >/dev/null
	@ninja -C build-tsan -j $(JOBS) $(TSAN_LABELS:%=%_tests) morfeta thread_start_fault
	@JOBS=$(JOBS) scripts/run-sanitized-tests build-tsan -L '^($(subst $(space),|,$(TSAN_LABELS)))$$'

fuzz: ## each fuzz target for FUZZ_SECONDS seconds on its corpus in fuzz/corpus/
	@scripts/install-deps fuzz
	@cmake --preset fuzz >/dev/null
	@ninja -C build-fuzz -j $(JOBS) fuzzers
	@scripts/run-fuzzers build-fuzz/fuzz $(FUZZ_SECONDS)

# The package's time stamps are the last commit's time, and its directories
# are made under one umask, so that every build of a commit gives the same
# bytes.
SOURCE_DATE_EPOCH ?= $(shell git -C $(CURDIR) log -1 --format=%ct 2>/dev/null || stat -c %Y NEWS.md)

package: build ## the Debian package build/morfeta_<version>_<arch>.deb, checked
	@rm -f $(BUILD)/morfeta_*.deb
	@cd $(BUILD) && umask 022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack -G DEB >/dev/null
	@scripts/check-package $(BUILD)/morfeta_*.deb

package-install-test: package ## CI (root): also installs the package, tries it and removes it
	@scripts/check-package --install $(BUILD)/morfeta_*.deb

rebuild-test: package ## CI: a second build tree makes the same package bytes, and uninstalls without itself
	@scripts/check-rebuild $(BUILD)

install: deps $(BUILD)/build.ninja ## install under PREFIX (/usr/local), DESTDIR honoured
	@ninja -C $(BUILD) -j $(JOBS) morfeta_shipped
	@DESTDIR="$(DESTDIR)" scripts/install-files install $(BUILD) $(PREFIX)

uninstall: ## remove exactly what `make install` put under PREFIX (DESTDIR honoured), build tree or not
	@DESTDIR="$(DESTDIR)" scripts/install-files uninstall $(PREFIX)

trial-archive: ## rewrite examples/ from scripts/trial-archive-notes.txt
	@python3 scripts/make-trial-archive.py scripts/trial-archive-notes.txt examples

clean: ## remove the build trees, the scratch trial archive with them
	@rm -rf $(BUILD) build-clang build-asan build-tsan build-fuzz
