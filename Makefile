# Two commands: `make play` and `make test`. Both install what the machine lacks first (play
# only what building and playing need).
BUILD ?= build
CHECK_BUILD ?= build-check
PGO_BUILD ?= build-pgo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build build-pgo check-build shipped-tests deps bench fuzz install clean

deps:
	@tools/deps.sh test

# The door and the sysop's tool as they ship: GCC's Release build (-O2, link-time optimised, the
# door linked statically), the same build a packager's plain `cmake -DCMAKE_BUILD_TYPE=Release`
# makes. Playing, installing, the benches and half of `make test` use it.
CONFIGURE = [ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
build:
	@tools/deps.sh play
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)

# The checking build (clang): the program, the tests and the fuzz targets, all under the
# address and undefined-behaviour sanitizers.
check-build: deps
	@CXX=clang++ cmake -S . -B $(CHECK_BUILD) -DMOSSCARD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(CHECK_BUILD) -j $(JOBS) --target all unit_tests >$(CHECK_BUILD).log 2>&1 || \
		{ cat $(CHECK_BUILD).log; exit 1; }

# The shipped build with its tests: the unit and scenario tests without sanitizers, and every
# end-to-end test (the install among them) on the very programs `make install` installs.
shipped-tests: deps
	@$(CONFIGURE)
	@cmake $(BUILD) -DMOSSCARD_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target all unit_tests >$(BUILD).log 2>&1 || \
		{ cat $(BUILD).log; exit 1; }

# Every test runs in both builds: under the sanitizers, and on what ships. The tests' scratch
# files go to a directory of this run's own (TMPDIR, as open to other users as /tmp), removed when
# the run ends however it ends; anything a test left there is named first.
test: check-build shipped-tests
	@scratch=$$(mktemp -d /tmp/mosscard-run.XXXXXX) && chmod 1777 "$$scratch" && \
	trap 'left=$$(ls -A "$$scratch"); [ -z "$$left" ] || echo "tests left behind in TMPDIR: $$left" >&2; \
	      rm -rf "$$scratch"' EXIT && \
	(cd $(CHECK_BUILD) && TMPDIR="$$scratch" ctest --output-on-failure -j $(JOBS)) && \
	(cd $(BUILD) && TMPDIR="$$scratch" ctest --output-on-failure -j $(JOBS))

# Only what playing needs, and not a word before the game unless something fails.
PLAY_LOG = $(BUILD).play.log
play:
	@tools/deps.sh play
	@{ $(CONFIGURE) && cmake --build $(BUILD) -j $(JOBS) --target mosscard screen_library; } >$(PLAY_LOG) 2>&1 || \
		{ cat $(PLAY_LOG); rm -f $(PLAY_LOG); exit 1; }
	@rm -f $(PLAY_LOG)
	@tools/layout-run.sh data run
	@cd run && $(abspath $(BUILD))/mosscard LOCAL

# Opt-in: the shipped build guided by a profile of a scripted game (GCC), in its own directory,
# then the socket caller's end-to-end test on the result (a game's moves, a match counted).
build-pgo: deps
	@tools/profiled-build.sh $(PGO_BUILD) $(JOBS)
	@bash tests/e2e/test_socket_call.sh $(PGO_BUILD)/mosscard data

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
	rm -rf $(BUILD) $(BUILD).log $(PGO_BUILD) $(PGO_BUILD)-profile $(CHECK_BUILD) $(CHECK_BUILD).log
