#!/usr/bin/env bash
# Builds the Debian package from the build folder given (default build) with
# CPack and checks it: the files it installs, its declared dependencies on
# the ncurses runtime, and that the packaged program runs and shows the
# version the package has.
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
for file in ./usr/bin/placefix ./usr/share/man/man1/placefix.1 ./usr/share/doc/placefix/README.md \
            ./usr/share/doc/placefix/samples/FAMILY.GED "./usr/share/doc/placefix/samples/Smith Family.ged" \
            ./usr/share/bash-completion/completions/placefix; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

unpacked="$(mktemp -d "${TMPDIR:-/tmp}/placefix-deb.XXXXXX")"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
shown="$("$unpacked/usr/bin/placefix" --version)"
[ "$shown" = "placefix $(dpkg-deb -f "$deb" Version)" ] || fail "the packaged program shows '$shown'"
grep -q "^\.TH PLACEFIX 1 .*\"placefix $(dpkg-deb -f "$deb" Version)\"" \
  "$unpacked/usr/share/man/man1/placefix.1" || fail "the manual page shows another version"

[ "$failures" -eq 0 ] || exit 1
echo "package contents, dependencies and version: as they should be"
