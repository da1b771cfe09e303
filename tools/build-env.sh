# Sourced by the build scripts: installs missing packages, chooses the
# compiler and sets up the compiler cache. The cache is shared between clones
# of the project (CI clones into another folder): paths are made relative to
# the source root.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT="$PWD"
# CXX chooses the compiler (g++ when unset; CXX=clang++ builds with clang 14).
# Each compiler has its own build folders: CMake takes CXX when it first
# configures a folder (passing the compiler on the command line again would
# make CMake drop the folder's cache, with the other options given).
export CXX="${CXX:-g++}"
case "$(basename "$CXX")" in
  clang*) QOVA_COMPILER_SUFFIX=-clang; bash tools/deps.sh --clang ;;
  *) QOVA_COMPILER_SUFFIX=; bash tools/deps.sh ;;
esac
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
