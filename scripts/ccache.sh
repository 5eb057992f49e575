#!/bin/sh
# The compiler launcher of every build (CMake's, and the Windows dependencies'): ccache with
# the settings that let a fresh clone in another folder hit what an earlier clone compiled.
# Paths under the checkout are hashed relative to it (base_dir) and the build folder is left
# out of the hash; the cache sits in the user's cache folder (ccache's default), sized for the
# Linux and the Windows builds together. Called by its absolute path (the checkout's root is
# taken from it).
CCACHE_BASEDIR="${0%/scripts/ccache.sh}"
CCACHE_NOHASHDIR=true
CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_MAXSIZE
exec ccache "$@"
