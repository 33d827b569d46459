# The two set-up commands: `make run` and `make test`.
BUILD ?= build
TRIAL := $(BUILD)/trial
JOBS ?= $(shell nproc)

.PHONY: run test build deps configure

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DMORFETA_WERROR=ON >/dev/null

build: configure
	@ninja -C $(BUILD) -j $(JOBS)

# Starts Morfeta on a scratch copy of the trial archive; the shipped one
# in examples/ never changes.
run: build
	@mkdir -p $(TRIAL)
	@if [ ! -e $(TRIAL)/DESCRIVE.MRF ] && [ -e examples/DESCRIVE.MRF ]; then \
	  cp examples/*.MRF $(TRIAL)/; fi
	@cd $(TRIAL) && exec ../src/morfeta

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
