#!/usr/bin/env bash
# lintian reports neither error nor warning on the package (it shows its informational tags).
# usage: check-lintian.sh DEB-DIR
set -euo pipefail
deb=$(echo "$1"/valdrine_*.deb)
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb"
echo "$deb: lintian-clean"
