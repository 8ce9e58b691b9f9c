# Two commands: `make play` and `make test`. Both install what the machine lacks first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps bench fuzz fuzz-build install clean

deps:
	@tools/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The fuzz targets need clang; `make test` builds them beside the tests and runs each briefly.
FUZZ_BUILD ?= build-fuzz
fuzz-build: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DMOSSCARD_FUZZ=ON -DMOSSCARD_TESTS=OFF \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets >$(FUZZ_BUILD).log 2>&1 || \
		{ cat $(FUZZ_BUILD).log; exit 1; }

test: build fuzz-build
	@cmake -S . -B $(BUILD) -DMOSSCARD_FUZZ_DIR=$(abspath $(FUZZ_BUILD)) >/dev/null
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

play: build
	@tools/layout-run.sh data run
	@cd run && ../$(BUILD)/mosscard LOCAL

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b $(BUILD)/mosscard data || exit 1; done

# The programs to PREFIX/bin, the door's data to PREFIX/share/mosscard, the manual pages to
# PREFIX/share/man; DESTDIR stages it all under another root (for packages).
PREFIX ?= /usr/local
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

FUZZ_SECONDS ?= 20
fuzz: fuzz-build
	@for f in $(FUZZ_BUILD)/fuzz_*; do [ -f $$f ] || continue; echo "$$f"; \
		tools/fuzz-smoke.sh $$f data $(FUZZ_SECONDS) || exit 1; done

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
