#!/usr/bin/env bash
# Builds the Debian package: a release build of the programs alone (no tests, no benchmarks) in
# <build>/deb-tree, packed by CPack into <build>/havenlist_<version>_<arch>.deb.
# Usage: scripts/build-deb.sh [build folder, default build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-build}" && cd "${1:-build}" && pwd)
tree=$build/deb-tree

cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DHAVENLIST_TESTS=OFF -DHAVENLIST_BENCH=OFF
cmake --build "$tree" -j"$(nproc)"
cpack -G DEB --config "$tree/CPackConfig.cmake" -B "$build"
rm -rf "$build/_CPack_Packages"
ls "$build"/havenlist_*.deb
