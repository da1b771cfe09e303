# Sourced by the build scripts: installs missing packages and sets up the
# compiler cache. The cache is shared between clones of the project (CI
# clones into another folder): paths are made relative to the source root.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT="$PWD"
bash tools/deps.sh
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
