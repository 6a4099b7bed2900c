#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages), builds the suite and runs every test through ctest.
# Extra arguments go to ctest, e.g. ./test.sh -L unit
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/build.sh

cd build
ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@"

# A full run also puts every parser under the fuzzer for a short while; arguments select ctest tests
# only.
if [ $# -eq 0 ]; then
  cd ..
  bash scripts/fuzz.sh short
fi
