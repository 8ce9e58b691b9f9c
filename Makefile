# Two commands: `make play` and `make test`. Both install what the machine lacks first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps bench clean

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
	@for b in bench/*.sh; do bash $$b $(BUILD)/mosscard || exit 1; done
	@for b in $(BUILD)/bench_*; do [ -x $$b ] && $$b || true; done

clean:
	rm -rf $(BUILD)
