#!/usr/bin/env bash
# Installs what is missing, builds and starts the IDE on the bundled sample solution.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
"$here/scripts/build.sh" "$here/build"
exec "$here/build/bin/tessor" "$@"
