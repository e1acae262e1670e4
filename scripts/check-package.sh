#!/usr/bin/env bash
# Builds the Debian package from the build folder given (default build) with
# CPack and checks it: the files it installs, its declared dependencies on
# the ncurses runtime, its maintainer, that the packaged program runs and
# shows the version the package has, that the changelog's latest entry is
# that version, and, where lintian is installed, that lintian finds no error
# and no warning.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
out="$build/package"
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
debs=("$out"/placefix_*.deb)
deb="${debs[0]}"
echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libncursesw6 libtinfo6; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends does not name $library: $depends"
done
contents="$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')"
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
[[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
  fail "Maintainer is not a name and an address: $maintainer"
for file in ./usr/bin/placefix ./usr/share/man/man1/placefix.1.gz ./usr/share/doc/placefix/README.md \
            ./usr/share/doc/placefix/copyright ./usr/share/doc/placefix/changelog.gz \
            ./usr/share/doc/placefix/samples/FAMILY.GED "./usr/share/doc/placefix/samples/Smith Family.ged" \
            ./usr/share/bash-completion/completions/placefix; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

unpacked="$(mktemp -d "${TMPDIR:-/tmp}/placefix-deb.XXXXXX")"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
version="$(dpkg-deb -f "$deb" Version)"
shown="$("$unpacked/usr/bin/placefix" --version)"
[ "$shown" = "placefix $version" ] || fail "the packaged program shows '$shown'"
gzip -dc "$unpacked/usr/share/man/man1/placefix.1.gz" | grep -q "^\.TH PLACEFIX 1 .*\"placefix $version\"" ||
  fail "the manual page shows another version"
latest="$(gzip -dc "$unpacked/usr/share/doc/placefix/changelog.gz" | head -n 1)"
[[ "$latest" == "placefix ($version) "* ]] ||
  fail "the changelog's latest entry is not version $version: $latest"

if command -v lintian >/dev/null; then
  # lintian's own notes (such as running as root) go to standard error.
  if ! verdict="$(lintian --fail-on error,warning "$deb" 2>/dev/null)"; then
    fail "lintian: ${verdict:-it failed}"
  fi
  echo "lintian: no error and no warning${verdict:+ (and: $(tr '\n' ';' <<<"$verdict"))}"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package contents, dependencies and version: as they should be"
