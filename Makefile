# Short commands over CMake. BUILD picks the build folder; SANITIZE=1 builds with
# AddressSanitizer and UBSan (with clang).
BUILD ?= build
CMAKE_FLAGS ?=
ifeq ($(SANITIZE),1)
  CMAKE_FLAGS += -DSUITE_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
endif
ifeq ($(WERROR),1)
  CMAKE_FLAGS += -DSUITE_WERROR=ON
endif
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)

.PHONY: all build run test bench fuzz format format-check clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Starts the suite through the stand-in host in this terminal, in a working folder of
# its own (made on first use; work/ is ignored by git), so that sheets and the
# constants file BRASKEL.KVB never land in the checkout.
RUN_DIR ?= work
run: build
	@mkdir -p '$(RUN_DIR)'
	cd '$(RUN_DIR)' && PELKAN='$(abspath $(BUILD))/bin' '$(abspath $(BUILD))/bin/MORVEL.EXE'

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# Builds the libFuzzer targets with clang into build-fuzz.
fuzz:
	cmake -S . -B build-fuzz $(GENERATOR) -DSUITE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS)

# Writes every tracked source as the checked-in .clang-format has it; format-check
# only reports a difference (CI runs it).
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) build-fuzz build-asan
