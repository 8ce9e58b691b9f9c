#!/usr/bin/env bash
# The opt-in profile-guided build (`make build-pgo`): builds the door instrumented in BUILD-profile, lets a
# scripted caller play it (bench/profile_training.cpp), then builds everything in BUILD using
# that profile. Both builds are incremental and the profile is made afresh every time, so it
# always matches the sources; an object whose sources did not change keeps the layout of the
# profile it was built with.
#   tools/profiled-build.sh BUILD JOBS [cmake target...]
set -euo pipefail
build=$1 jobs=$2
shift 2
train=$build-profile
profile=$(realpath -m "$train/profile")
# Both builds reach the headers by the same paths, or the profile would not fit the second.
common=(-DCMAKE_BUILD_TYPE=Release -DMOSSCARD_TESTS=OFF -DMOSSCARD_LAYER_ROOTS="$(realpath -m "$build/layers")")
cmake -S . -B "$train" "${common[@]}" -DMOSSCARD_PROFILE=generate -DMOSSCARD_PROFILE_DIR="$profile" >/dev/null
# The build itself runs the instrumented sysop's program (to pack the screens): its counts would
# meet the last run's, made by objects since rebuilt, and libgcov would complain of them.
rm -rf "$profile"
cmake --build "$train" -j "$jobs" --target mosscard mosscard-admin screen_library profile_training
rm -rf "$profile"
use=use
# A training run that fails costs the speed-up, not the build.
if ! "$train/profile_training" "$train/mosscard" data; then
  echo "profile training failed: building without a profile" >&2
  use=
fi
cmake -S . -B "$build" "${common[@]}" -DMOSSCARD_PROFILE="$use" -DMOSSCARD_PROFILE_DIR="$profile" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
