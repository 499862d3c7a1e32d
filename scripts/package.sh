#!/usr/bin/env bash
# Builds the two Debian packages into build/packages/:
#   kordavan_<version>_<arch>.deb         the workstation (kvstock, kvadmin, menu entry, manual pages)
#   kordavan-server_<version>_<arch>.deb  the firm's server (kvadmin in /usr/sbin, the upkeep's timers)
#   scripts/package.sh [--check] [BUILD]
# --check then looks into them: their files and control fields, the desktop entry, the AppStream
# file and lintian (errors fail; warnings are printed).
set -euo pipefail
cd "$(dirname "$0")/.."
check=no
if [[ "${1:-}" == --check ]]; then check=yes; shift; fi
build=${1:-build}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j2 kvstock kvadmin package-files
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/packages/*.deb

[[ $check == yes ]] || exit 0

fail() { echo "package.sh: $*" >&2; exit 1; }
client=$(ls "$build"/packages/kordavan_*.deb)
server=$(ls "$build"/packages/kordavan-server_*.deb)

expect_files() {
  local deb=$1; shift
  local listing
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for f in "$@"; do
    grep -qx "\./${f#/}" <<<"$listing" || fail "$(basename "$deb") lacks $f"
  done
}
expect_files "$client" /usr/bin/kvstock /usr/bin/kvadmin /usr/share/applications/kordavan.desktop \
  /usr/share/icons/hicolor/scalable/apps/kordavan.svg /usr/share/metainfo/net.kordavan.StockControl.metainfo.xml \
  /usr/share/man/man1/kvadmin.1.gz /usr/share/man/man1/kvstock.1.gz /usr/share/doc/kordavan/copyright
expect_files "$server" /usr/sbin/kvadmin /lib/systemd/system/kordavan-backup.service /lib/systemd/system/kordavan-backup.timer \
  /lib/systemd/system/kordavan-einvoice.service /lib/systemd/system/kordavan-einvoice.timer \
  /usr/share/man/man8/kvadmin.8.gz /usr/share/doc/kordavan-server/copyright
# Nothing under a firm's folders: installing, upgrading and removing never touch the data.
if dpkg-deb -c "$client" "$server" 2>/dev/null | awk '{print $6}' | grep -E '^\./(srv|var|home|etc/kordavan)/' ; then
  fail "a package holds files where the firms' data live"
fi

depends() { dpkg-deb -f "$1" Depends; }
for d in libqt6widgets6 libfbclient2 fonts-noto-core firebird3.0-server-core libpango libcairo2 libxml2 libssl3; do
  depends "$client" | grep -q "$d" || fail "kordavan does not depend on $d: $(depends "$client")"
done
for d in firebird3.0-server libfbclient2; do
  depends "$server" | grep -q "$d" || fail "kordavan-server does not depend on $d: $(depends "$server")"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$client" "$work/client"
desktop-file-validate "$work/client/usr/share/applications/kordavan.desktop"
appstreamcli validate --no-net "$work/client/usr/share/metainfo/net.kordavan.StockControl.metainfo.xml" >/dev/null
dpkg-deb -x "$server" "$work/server"
# The units as systemd reads them (the program they start is not installed here).
if out=$(cd "$work/server/lib/systemd/system" && systemd-analyze verify --man=no ./*.service ./*.timer 2>&1 |
           grep -v 'is not executable: No such file'); then
  [[ -z "$out" ]] || fail "the systemd units: $out"
fi

for deb in "$client" "$server"; do
  out=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
  [[ -n "$out" ]] && echo "$out"
  if grep -q '^E:' <<<"$out"; then fail "lintian found errors in $(basename "$deb")"; fi
done
echo "package.sh: both packages checked"
