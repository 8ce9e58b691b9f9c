# Two commands: `make play` and `make test`. Both install what the machine lacks first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps bench fuzz clean

deps:
	@tools/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

play: build
	@tools/layout-run.sh data run
	@cd run && ../$(BUILD)/mosscard LOCAL

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b $(BUILD)/mosscard data || exit 1; done

FUZZ_SECONDS ?= 20
fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang: apt-get install clang"; exit 1; }
	@CXX=clang++ cmake -S . -B build-fuzz -DMOSSCARD_FUZZ=ON -DMOSSCARD_TESTS=OFF \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz_*; do [ -f $$f ] || continue; mkdir -p $$f.corpus; cp -n data/*.* data/samples/* $$f.corpus/ 2>/dev/null; \
		echo "$$f"; $$f -max_total_time=$(FUZZ_SECONDS) $$f.corpus 2>&1 | tail -1 || exit 1; done

clean:
	rm -rf $(BUILD)
