# Sourced by the build scripts: installs missing packages, chooses the
# compiler and sets up the compiler cache. The cache is shared between clones
# of the project (CI clones into another folder): paths are made relative to
# the source root.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT="$PWD"
# CXX chooses the compiler: clang 14 when unset, which builds the project with
# about a quarter less work than g++ 12 and a third of its time in the kernel
# (most of a first run on a fresh machine is the build); CXX=g++ builds with
# g++. Each compiler has its own build folders (g++'s end in -gcc): CMake
# takes CXX when it first configures a folder (passing the compiler on the
# command line again would make CMake drop the folder's cache, with the other
# options given). A script that builds with the sanitizers sets
# QOVA_DEPS_SANITIZERS=1 first (clang keeps their runtimes in a package of
# their own).
export CXX="${CXX:-clang++}"
DEPS_ARGS=()
[ "${QOVA_DEPS_SANITIZERS:-0}" = 1 ] && DEPS_ARGS+=(--sanitizers)
case "$(basename "$CXX")" in
  clang*) QOVA_COMPILER_SUFFIX=; bash tools/deps.sh --clang "${DEPS_ARGS[@]}" ;;
  *) QOVA_COMPILER_SUFFIX=-gcc; bash tools/deps.sh "${DEPS_ARGS[@]}" ;;
esac
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
