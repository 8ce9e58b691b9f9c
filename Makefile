# Two commands: `make play` and `make test`. Both install what the machine lacks first (play
# only what building and playing need).
BUILD ?= build
CHECK_BUILD ?= build-check
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build check-build deps bench fuzz install clean

deps:
	@tools/deps.sh test

# The door and the sysop's tool, optimised by a profile of a scripted game: what playing,
# installing and the benches need (the tests run in the checking build).
build:
	@tools/deps.sh play
	@tools/profiled-build.sh $(BUILD) $(JOBS)

# The checking build (clang): the program, the tests and the fuzz targets, all under the
# address and undefined-behaviour sanitizers. `make test` runs every test there once.
check-build: deps
	@CXX=clang++ cmake -S . -B $(CHECK_BUILD) -DMOSSCARD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(CHECK_BUILD) -j $(JOBS) >$(CHECK_BUILD).log 2>&1 || { cat $(CHECK_BUILD).log; exit 1; }

test: check-build
	@cd $(CHECK_BUILD) && ctest --output-on-failure -j $(JOBS)

# Only what playing needs, and not a word before the game unless something fails.
PLAY_LOG = $(BUILD).play.log
play:
	@tools/deps.sh play
	@tools/profiled-build.sh $(BUILD) $(JOBS) mosscard screen_library >$(PLAY_LOG) 2>&1 || \
		{ cat $(PLAY_LOG); rm -f $(PLAY_LOG); exit 1; }
	@rm -f $(PLAY_LOG)
	@tools/layout-run.sh data run
	@cd run && $(abspath $(BUILD))/mosscard LOCAL

bench: deps build
	@cmake --build $(BUILD) -j $(JOBS) --target benches
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b $(BUILD)/mosscard data || exit 1; done

# The programs to PREFIX/bin, the door's data to PREFIX/share/mosscard, the manual pages to
# PREFIX/share/man; DESTDIR stages it all under another root (for packages).
PREFIX ?= /usr/local
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

FUZZ_SECONDS ?= 20
fuzz: check-build
	@for f in $(CHECK_BUILD)/fuzz_*; do [ -f $$f ] || continue; echo "$$f"; \
		tools/fuzz-smoke.sh $$f data $(FUZZ_SECONDS) || exit 1; done

clean:
	rm -rf $(BUILD) $(BUILD)-profile $(CHECK_BUILD) $(CHECK_BUILD).log
