#!/usr/bin/env bash
# Installs what is missing, builds and starts the IDE. Without arguments it
# opens the bundled sample solution from build/sample/, a copy of
# resources/samples/ made on the first run only, so that the IDE never writes
# into the source tree and changes made to the sample survive later runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
# only the IDE and its plug-ins: the tests and benchmarks are left to test.sh
TESSOR_BUILD_TARGET=tessor_app "$here/scripts/build.sh" "$here/build"
if [ $# -eq 0 ]; then
  sample="$here/build/sample"
  if [ ! -d "$sample" ]; then
    rm -rf "$sample.new"
    cp -R "$here/resources/samples" "$sample.new"
    mv "$sample.new" "$sample"
  fi
  set -- "$sample/示例/示例.qsln"
fi
exec "$here/build/bin/tessor" "$@"
