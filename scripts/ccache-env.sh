# Sourced by the build scripts: where ccache is installed, compiles go
# through it, so a second run compiles only what changed. The settings are
# the ones that let a copy of the sources in another folder (a new clone,
# the package build's copy) hit the same entries, and precompiled headers
# be cached at all; they are exported, so every compile of the run sees them
# whatever ccache.conf says.
#
#   ccache_setup <folder the sources are in>
#
# sets ccache_launcher ("ccache", or empty without it) and CCACHE_DIR (the
# cache a later change of HOME must not lose).
ccache_setup() {
  ccache_launcher=""
  command -v ccache >/dev/null 2>&1 || return 0
  ccache_launcher=ccache
  CCACHE_DIR=${CCACHE_DIR:-$(ccache --get-config cache_dir)}
  # Paths below the folder hash as relative ones, and the build folder's own
  # path not at all.
  CCACHE_BASEDIR=$(cd "$1" && pwd)
  CCACHE_NOHASHDIR=true
  # Without these, ccache compiles (uncached) whatever uses a precompiled
  # header; clang also records the headers' times in it.
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_DIR CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS
}
