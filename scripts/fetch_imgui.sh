#!/usr/bin/env bash
# Fetches the Dear ImGui sources from Debian's source package and unpacks them into .deps/.
# The system's apt configuration stays untouched: a private sources list, package lists and
# cache live under .deps/apt. apt checks the package's hashes against the signed
# index; the tarball's SHA-256 is checked once more here. Safe to run again.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
deps="${OSTREL_DEPS_DIR:-$root/.deps}"

VERSION="1.90.1"
PACKAGE_VERSION="1.90.1+ds-1"
SUITE="trixie"
ORIG="imgui_1.90.1+ds.orig.tar.xz"
ORIG_SHA256="ecce377df0f90b292f15dcbd83d438bddc162b2388c881132bde18c787572a1c"

dest="$deps/imgui-$VERSION"
if [ -f "$dest/imgui.h" ] && [ -f "$dest/misc/freetype/imgui_freetype.cpp" ]; then
  exit 0
fi

. "$root/scripts/debian_mirror.sh"

apt_dir="$deps/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/download"
cat > "$apt_dir/sources.list.d/imgui-src.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: $SUITE
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF

apt_opts=(
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)
if [ "$(id -u)" -eq 0 ]; then
  apt_opts+=(-o "APT::Sandbox::User=root")
fi

echo "Fetching the Dear ImGui $VERSION sources (Debian source package imgui/$SUITE)"
apt-get "${apt_opts[@]}" -qq update
(cd "$apt_dir/download" && apt-get "${apt_opts[@]}" -qq source --download-only "imgui=$PACKAGE_VERSION")

tarball="$apt_dir/download/$ORIG"
echo "$ORIG_SHA256  $tarball" | sha256sum --check --quiet -

tmp="$(mktemp -d "$deps/imgui-unpack.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
tar -xJf "$tarball" -C "$tmp"
rm -rf "$dest"
mv "$tmp/imgui-$VERSION" "$dest"
rm -rf "$apt_dir/lists" "$apt_dir/cache" "$apt_dir/download"
echo "Dear ImGui sources in $dest"
