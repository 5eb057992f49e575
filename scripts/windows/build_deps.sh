#!/usr/bin/env bash
# Cross-builds the Windows dependencies from Debian's source packages (apt checks their
# hashes against the signed index) into a cache folder outside the clone, keyed by the
# packages' versions and the toolchain. Each dependency is built once and leaves a stamp, so
# an interrupted run resumes where it stopped and a warm run does nothing.
#
#   build_deps.sh                 build what is missing, print the prefix on the last line
#   build_deps.sh --print-prefix  print the prefix if every dependency is there (exit 1 if not)
#
# Environment: OSTREL_WIN_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/velisto-win),
# OSTREL_WIN_JOBS (default: the number of cores), OSTREL_WIN_DEADLINE (seconds since the
# epoch: a dependency that would not finish by then is not started; exit 3).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
cache="${OSTREL_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velisto-win}"
jobs="${OSTREL_WIN_JOBS:-$(nproc)}"
mode="${1:-build}"
triple=x86_64-w64-mingw32
cc=$triple-gcc-posix
cxx=$triple-g++-posix
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
# Raised when a change needs a clean prefix (a dependency left the list): everything is built anew.
RECIPE=3

# name  source-package  cold seconds (for the order and the deadline: about twice what a quiet 8-core
# machine takes; a loaded one takes up to ten times that, which ./test.sh bounds by its own deadline)
# [revision: raised when only that recipe changes; that dependency alone is built again]
# Independent dependencies build side by side (their configure steps run one check at a
# time): zlib first (the long ones need it), then the longest first.
DEPS=(
  "zlib zlib 20"
  "archive libarchive 300"
  "curl curl 300"
  "googletest googletest 120"
  "freetype freetype 120"
  "xlsxwriter libxlsxwriter 90 2"
  "fmt fmtlib 60"
  "glfw glfw3 60"
  "expat expat 40"
  "pugixml pugixml 40"
  "headers - 5"
  "vulkan - 5"
)
# What a dependency needs built before it starts.
declare -A NEEDS=([archive]=zlib [curl]=zlib [freetype]=zlib [xlsxwriter]=zlib [vulkan]=headers)
# Dependencies built at once (each with OSTREL_WIN_JOBS compilers).
parallel="${OSTREL_WIN_PARALLEL:-4}"

log() { echo "[windows deps] $*" >&2; }
# The compiler cache of every build, when installed: a dependency stopped half-way (out of
# time) or built again for a new recipe compiles from it.
launch=() cmake_launch=()
if command -v ccache >/dev/null; then
  launch=("$root/scripts/ccache.sh")
  cmake_launch=(-DCMAKE_C_COMPILER_LAUNCHER="${launch[0]}" -DCMAKE_CXX_COMPILER_LAUNCHER="${launch[0]}")
fi
# CMake 3.25 crashes on a configure check that runs a program (try_run) while cross-compiling
# without an emulator: such checks get one that always fails, the cautious answer.
generator="Unix Makefiles"

# --- A private apt configuration: the system's stays untouched ---
apt_dir="$cache/apt"
. "$root/scripts/debian_mirror.sh"
apt_opts=(
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)
if [ "$(id -u)" -eq 0 ]; then apt_opts+=(-o "APT::Sandbox::User=root"); fi

refresh_lists() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local want="$apt_dir/sources.list.d/windows-deps.sources"
  cat > "$want.new" <<EOF
Types: deb-src
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  if cmp -s "$want.new" "$want"; then rm "$want.new"; else mv "$want.new" "$want"; fi
  # Lists younger than a day are reused (a warm run needs no network).
  local fresh
  fresh="$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 -print -quit 2>/dev/null)"
  if [ -z "$fresh" ] || [ "$apt_dir/sources.list.d/windows-deps.sources" -nt "$fresh" ]; then
    log "updating the source package lists"
    apt-get "${apt_opts[@]}" -qq update
  fi
}

# Newest version of a source package in the lists.
version_of() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -V | tail -1
}

refresh_lists
declare -A VERSION
key_text="recipe $RECIPE
$($cxx --version | head -1)
$(sha256sum "$toolchain" | cut -d' ' -f1)"
for entry in "${DEPS[@]}"; do
  read -r name pkg _ <<<"$entry"
  [ "$pkg" = "-" ] && continue
  v="$(version_of "$pkg")"
  [ -n "$v" ] || { log "no source package $pkg"; exit 1; }
  VERSION[$pkg]="$v"
  key_text+=$'\n'"$pkg=$v"
done
for hdr in nlohmann-json3-dev libtomlplusplus-dev libstb-dev libvulkan-dev; do
  key_text+=$'\n'"$hdr=$(dpkg-query -W -f='${Version}' "$hdr")"
done
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
base="$cache/$key"
prefix="$base/prefix"
stamps="$base/stamps"

# A stamp holds the seconds the build took and the recipe's revision (none: revision 1).
built() {  # name revision
  local secs rev
  [ -f "$stamps/$1" ] || return 1
  read -r secs rev < "$stamps/$1" || true
  [ "${rev:-1}" = "$2" ]
}

all_done() {
  for entry in "${DEPS[@]}"; do
    read -r name _ _ rev <<<"$entry"
    built "$name" "${rev:-1}" || return 1
  done
}

if [ "$mode" = "--print-prefix" ]; then
  all_done && { echo "$prefix"; exit 0; }
  exit 1
fi

mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$stamps" "$base/logs" "$cache/sources"
printf '%s\n' "$key_text" > "$base/key.txt"

# Downloads (apt checks the hashes) and unpacks the upstream tarball; prints the source folder.
unpack() {
  local pkg="$1" v="${VERSION[$1]}"
  local dl="$cache/sources/${pkg}_${v#*:}"
  if [ ! -f "$dl/.complete" ]; then
    rm -rf "$dl"; mkdir -p "$dl"
    (cd "$dl" && apt-get "${apt_opts[@]}" -qq source --download-only "$pkg=$v" >&2)
    touch "$dl/.complete"
  fi
  local orig
  orig="$(ls "$dl"/*.orig.tar.* | grep -v '\.asc$' | head -1)"
  local src="$work/$pkg"
  rm -rf "$src"; mkdir -p "$src"
  tar -xf "$orig" -C "$src" --strip-components=1
  echo "$src"
}

cmake_configure() {
  local src="$1" build="$2"; shift 2
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DOSTREL_WIN_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCMAKE_CROSSCOMPILING_EMULATOR=/bin/false \
    "${cmake_launch[@]}" "$@"
}

cmake_dep() {
  cmake_configure "$@"
  cmake --build "$2" -j "$jobs"
  cmake --install "$2"
}

# --- Recipes: one function per dependency; each runs in the dependency's build folder ---
build_zlib() {
  # Debian's tarball has no win32/ makefile: the library's C files, compiled directly.
  local src; src="$(unpack zlib)"
  local b="$work/build" f
  mkdir -p "$b"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
      uncompr zutil; do
    "${launch[@]}" $cc -O2 -c "$src/$f.c" -o "$b/$f.o" &
  done
  wait
  $triple-ar rcs "$prefix/lib/libz.a" "$b"/*.o
  install -m644 "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  cat > "$prefix/lib/pkgconfig/zlib.pc" <<EOF
Name: zlib
Description: zlib compression library
Version: ${VERSION[zlib]}
Cflags: -I$prefix/include
Libs: -L$prefix/lib -lz
EOF
}

build_expat() {
  local src; src="$(unpack expat)"
  [ -f "$src/CMakeLists.txt" ] || src="$src/expat"
  cmake_dep "$src" "$work/build" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_SHARED_LIBS=OFF
}

build_pugixml() {
  local src; src="$(unpack pugixml)"
  cmake_dep "$src" "$work/build" -DPUGIXML_BUILD_TESTS=OFF
}

build_fmt() {
  local src; src="$(unpack fmtlib)"
  cmake_dep "$src" "$work/build" -DFMT_TEST=OFF -DFMT_DOC=OFF -DFMT_INSTALL=ON
}

build_headers() {
  # Header-only libraries: the same headers the Linux build uses (platform-neutral).
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/include/toml++ "$prefix/include/"
  mkdir -p "$prefix/include/stb"
  cp /usr/include/stb/stb_image.h /usr/include/stb/stb_image_write.h /usr/include/stb/stb_image_resize.h \
    "$prefix/include/stb/"
  cp -r /usr/include/vulkan /usr/include/vk_video "$prefix/include/" 2>/dev/null || cp -r /usr/include/vulkan "$prefix/include/"
  # toml++ header-only (Debian's config names its Linux shared library).
  mkdir -p "$prefix/lib/cmake/tomlplusplus"
  cat > "$prefix/lib/cmake/tomlplusplus/tomlplusplusConfig.cmake" <<'EOF'
if(NOT TARGET tomlplusplus::tomlplusplus)
  add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
  get_filename_component(_toml_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  set_target_properties(tomlplusplus::tomlplusplus PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_toml_prefix}/include" INTERFACE_COMPILE_DEFINITIONS TOML_HEADER_ONLY=1)
endif()
EOF
  local d
  for d in nlohmann_json; do
    local cfg
    cfg="$(dpkg -L "$( [ $d = nlohmann_json ] && echo nlohmann-json3-dev || echo libtomlplusplus-dev)" \
      | grep -E "/cmake/$d/?$" | head -1)"
    # At the same depth below the prefix as below /usr: they find the headers relative to themselves.
    # (A multiarch folder, lib/x86_64-linux-gnu/cmake, becomes lib/cmake: one level less.)
    local rel="${cfg#/usr/}"
    rel="${rel%/}"
    local multiarch=0
    case "$rel" in lib/*-linux-gnu/cmake/*) rel="lib/cmake/$d"; multiarch=1 ;; esac
    mkdir -p "$prefix/$(dirname "$rel")"
    rm -rf "${prefix:?}/$rel"
    cp -r "$cfg" "$prefix/$rel"
    if [ $multiarch = 1 ]; then
      sed -i 's|CMAKE_CURRENT_LIST_DIR}/../../../..|CMAKE_CURRENT_LIST_DIR}/../../..|' "$prefix/$rel"/*.cmake
    fi
  done
  cat > "$prefix/lib/pkgconfig/stb.pc" <<EOF
Name: stb
Description: single-file image libraries (headers; the program defines the implementations)
Version: 0
Cflags: -I$prefix/include/stb
EOF
}

build_archive() {
  local src; src="$(unpack libarchive)"
  # It looks for CNG's header as "Bcrypt.h"; mingw spells it in lower case.
  local shim="$work/shim"
  mkdir -p "$shim"; echo '#include <bcrypt.h>' > "$shim/Bcrypt.h"
  cmake_configure "$src" "$work/build" -DCMAKE_C_FLAGS="-I$shim" -DPOSIX_REGEX_LIB=NONE -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
    -DENABLE_TEST=OFF -DENABLE_INSTALL=ON -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_BZip2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF \
    -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_CNG=ON -DENABLE_ZLIB=ON \
    -DENABLE_WIN32_XMLLITE=OFF
  # The static library only (its project always builds the DLL too), under the name
  # FindLibArchive looks for.
  cmake --build "$work/build" -j "$jobs" --target archive_static
  install -m644 "$work/build/libarchive/libarchive_static.a" "$prefix/lib/libarchive.a"
  install -m644 "$src/libarchive/archive.h" "$src/libarchive/archive_entry.h" "$prefix/include/"
}

build_xlsxwriter() {
  local src; src="$(unpack libxlsxwriter)"
  # Its UTF-8 file names reach Windows through the wide API only when built with MSVC: let the
  # mingw build take that path too (else Cyrillic folders are mangled by the ANSI code page).
  sed -i '/^#ifdef __MINGW32__$/,/^#endif$/d' "$src/src/packager.c" "$src/src/utility.c"
  sed -i 's|^    if(MSVC)$|    if(WIN32)|' "$src/CMakeLists.txt"
  # Its scratch files: the C runtime's tmpfile() replaced (see xlsxwriter_tmpfile.c).
  grep -qx '    return tmpfile();' "$src/src/utility.c"
  sed -i 's|^    return tmpfile();$|    return lxw_tmpfile_wide();|' "$src/src/utility.c"
  sed -i 's|^#include "xlsxwriter/common.h"$|&\nFILE *lxw_tmpfile_wide(void);|' "$src/src/utility.c"
  cat "$root/scripts/windows/xlsxwriter_tmpfile.c" >> "$src/src/utility.c"
  cmake_dep "$src" "$work/build" -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DUSE_STANDARD_TMPFILE=ON
  if [ ! -f "$prefix/lib/pkgconfig/xlsxwriter.pc" ]; then
    cat > "$prefix/lib/pkgconfig/xlsxwriter.pc" <<EOF
Name: xlsxwriter
Description: A C library for creating Excel XLSX files
Version: 1.1.4
Cflags: -I$prefix/include
Libs: -L$prefix/lib -lxlsxwriter
Requires.private: zlib
EOF
  fi
}

build_googletest() {
  local src; src="$(unpack googletest)"
  cmake_dep "$src" "$work/build" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

build_curl() {
  local src; src="$(unpack curl)"
  cmake_dep "$src" "$work/build" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_STATICLIB=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
    -DCURL_USE_GSSAPI=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=ON -DENABLE_UNICODE=ON \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
    -DCURL_DISABLE_FTP=ON -DCURL_DISABLE_FILE=ON -DCURL_DISABLE_TELNET=ON -DCURL_DISABLE_DICT=ON \
    -DCURL_DISABLE_TFTP=ON -DCURL_DISABLE_RTSP=ON -DCURL_DISABLE_POP3=ON -DCURL_DISABLE_IMAP=ON \
    -DCURL_DISABLE_GOPHER=ON -DCURL_DISABLE_MQTT=ON -DCURL_DISABLE_SMB=ON -DENABLE_MANUAL=OFF
}

build_glfw() {
  local src; src="$(unpack glfw3)"
  cmake_dep "$src" "$work/build" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
}

build_freetype() {
  local src; src="$(unpack freetype)"
  cmake_dep "$src" "$work/build" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON  # its own zlib copy would clash
}

build_vulkan() {
  # Only the import library of the system's vulkan-1.dll (GPU drivers install it; wine has
  # one), listing the commands the headers declare; a program imports only those it calls,
  # which are the loader's core and window-system ones.
  {
    echo "LIBRARY vulkan-1.dll"
    echo "EXPORTS"
    grep -ho 'VKAPI_ATTR [^;]*VKAPI_CALL vk[A-Za-z0-9]*' "$prefix/include/vulkan/vulkan_core.h" \
      "$prefix/include/vulkan/vulkan_win32.h" | sed 's/.*VKAPI_CALL //' | sort -u
  } > "$work/vulkan-1.def"
  $triple-dlltool -d "$work/vulkan-1.def" -D vulkan-1.dll -l "$prefix/lib/libvulkan-1.a"
}

# --- Run what is missing ---
build_one() {  # name revision: builds it in a subshell of its own, leaves the stamp
  local name="$1" rev="$2" lock start secs rc
  # One build of a dependency at a time, also across runs started side by side.
  exec {lock}>"$stamps/$name.lock"
  flock "$lock"
  built "$name" "$rev" && return 0
  log "building $name"
  work="$base/work/$name"  # sources and build folders of this dependency
  rm -rf "$work"; mkdir -p "$work"
  start=$(date +%s)
  set +e
  ( set -e; cd "$base"; "build_$name" ) > "$base/logs/$name.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    log "$name failed; the log: $base/logs/$name.log"
    tail -30 "$base/logs/$name.log" >&2
    return 1
  fi
  secs=$(( $(date +%s) - start ))
  echo "$secs $rev" > "$stamps/$name"
  log "$name done in ${secs}s"
  rm -rf "$work"
}

declare -A REV=() COST=() PID=()
todo=()
for entry in "${DEPS[@]}"; do
  read -r name _ cost rev <<<"$entry"
  [ -n "${OSTREL_WIN_ONLY:-}" ] && [ "$name" != "$OSTREL_WIN_ONLY" ] && continue
  REV[$name]="${rev:-1}"; COST[$name]="$cost"
  built "$name" "${REV[$name]}" || todo+=("$name")
done
failed=0
out_of_time=0
while [ ${#todo[@]} -gt 0 ] || [ ${#PID[@]} -gt 0 ]; do
  # Start what is ready, longest first, while there is room and no failure.
  rest=()
  for name in "${todo[@]}"; do
    need="${NEEDS[$name]:-}"
    if [ $failed = 0 ] && [ $out_of_time = 0 ] && [ ${#PID[@]} -lt "$parallel" ] &&
       { [ -z "$need" ] || [ -n "${OSTREL_WIN_ONLY:-}" ] || built "$need" "${REV[$need]:-1}"; }; then
      if [ -n "${OSTREL_WIN_DEADLINE:-}" ] && [ $(( $(date +%s) + COST[$name] )) -gt "$OSTREL_WIN_DEADLINE" ]; then
        log "not starting $name (about ${COST[$name]}s): out of time; the next run resumes here"
        out_of_time=1; rest+=("$name"); continue
      fi
      build_one "$name" "${REV[$name]}" &
      PID[$name]=$!
    else
      rest+=("$name")
    fi
  done
  todo=("${rest[@]}")
  [ ${#PID[@]} -eq 0 ] && break  # nothing runs and nothing can start
  set +e
  wait -n -p finished "${PID[@]}"
  rc=$?
  set -e
  [ $rc = 0 ] || failed=1
  for name in "${!PID[@]}"; do
    [ "${PID[$name]}" = "$finished" ] && unset "PID[$name]"
  done
done
[ $failed = 0 ] || exit 1
if [ ${#todo[@]} -gt 0 ]; then
  [ $out_of_time = 1 ] && exit 3
  log "not built: ${todo[*]}"; exit 1
fi
echo "$prefix"
