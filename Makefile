# Two commands set everything up on a fresh machine:
#   make run    build, then run the example county in a scratch folder
#   make test   build, then run every test
BUILD_TYPE ?= Release
BUILD ?= build/$(BUILD_TYPE)
COUNTY ?= examples/county
RUN_DIR ?= $(BUILD)/example-run
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test mutants golden-update clean

all: build

# SHA-256 for the run record comes from libcrypto (Debian's libssl-dev); the
# map's coordinate transformations from PROJ (libproj-dev, with its
# command-line tools and grids), and the map's test reads it with geopandas.
PACKAGES = libssl-dev libproj-dev proj-bin proj-data python3-geopandas
deps:
	@dpkg -s $(PACKAGES) >/dev/null 2>&1 || { export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update && apt-get install -y --no-install-recommends $(PACKAGES); }

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	cp $(COUNTY)/COUNTY.IN $(COUNTY)/COUNTY.100 $(COUNTY)/efact5.dat $(RUN_DIR)/
	$(BUILD)/dune-erosion $(RUN_DIR)
	@echo "Report: $(RUN_DIR)/COUNTY.dn1"
	@grep -E 'VOLUME ERODED FOR ALL PROFILES' $(RUN_DIR)/COUNTY.dn1 || grep -E 'VOLUME ERODED:' $(RUN_DIR)/COUNTY.dn1

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The golden counties' expected files written anew from this build, and the
# diff shown: the only way they change (tests/golden/README.md).
golden-update: build
	tests/golden/update.sh $(BUILD)

# Every one-line mutant of tests/mutants/mutants.py against the tests (a few
# minutes; not part of `make test`).
mutants:
	python3 tests/mutants/mutants.py

clean:
	rm -rf build
