# Two commands set everything up on a fresh machine:
#   make run      build (without the tests), then run the example county in a scratch folder
#   make test     build with the tests and the Python package, then run every test
#   make install  the program, its man page and the Python package under PREFIX (/usr/local)
# Each installs the Debian packages it lacks (.ci/packages), or without root
# names the apt-get line to run.
BUILD_TYPE ?= Release
BUILD ?= build/$(BUILD_TYPE)
COUNTY ?= examples/county
RUN_DIR ?= $(BUILD)/example-run
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local
TESTS ?= OFF

.PHONY: all deps build run test install mutants golden-update clean

all: build

# The run record and the map are written (and a record read back) with
# nlohmann-json3-dev. SHA-256 for the
# run record comes from libcrypto (Debian's libssl-dev); the
# map's coordinate transformations from PROJ (libproj-dev, with its
# command-line tools and grids). The Python package is built with pybind11
# for Debian's python3, numpy and pandas; the tests add GoogleTest, pytest,
# Dask's distributed (the ensemble's cluster), matplotlib (the sea-level-rise
# example's plot), geopandas (the map's check), and pip, venv and build (the
# package installed by pip into a venv, and built into a wheel), xarray and
# netCDF4 (the results as a Dataset and a netCDF file), tqdm (an ensemble's
# progress bar);
# the man page is made by help2man.
PACKAGES = cmake g++ make libssl-dev libproj-dev proj-bin proj-data nlohmann-json3-dev
PYTHON_PACKAGES = python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas
TEST_PACKAGES = libgtest-dev python3-pytest python3-distributed python3-matplotlib python3-geopandas \
  python3-pip python3-venv python3-build python3-xarray python3-netcdf4 python3-tqdm $(PYTHON_PACKAGES)
deps:
	@.ci/packages $(PACKAGES) $(if $(filter ON,$(TESTS)),$(TEST_PACKAGES)) $(EXTRA_PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DDUNE_BUILD_TESTS=$(TESTS) \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	cp $(COUNTY)/COUNTY.IN $(COUNTY)/COUNTY.100 $(COUNTY)/efact5.dat $(RUN_DIR)/
	$(BUILD)/dune-erosion $(RUN_DIR)
	@echo "Report: $(RUN_DIR)/COUNTY.dn1"

test:
	$(MAKE) build TESTS=ON
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install:
	$(MAKE) build EXTRA_PACKAGES="$(PYTHON_PACKAGES) help2man"
	cmake --install $(BUILD)

# The golden counties' expected files written anew from this build, and the
# diff shown: the only way they change (tests/golden/README.md).
golden-update:
	$(MAKE) build TESTS=ON
	tests/golden/update.sh $(BUILD)

# Every one-line mutant of tests/mutants/mutants.py against the tests (a few
# minutes; not part of `make test`).
mutants:
	python3 tests/mutants/mutants.py

clean:
	rm -rf build
