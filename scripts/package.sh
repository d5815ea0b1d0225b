#!/usr/bin/env bash
# Builds the Debian package (installing what it needs): a release build of the program with Debian's
# hardening flags, then CPack. The package lands in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVALDRINE_TESTS=OFF -DVALDRINE_BENCHMARKS=OFF \
    >/dev/null
cmake --build build-package --target valdrine
cpack --config build-package/CPackConfig.cmake -G DEB -B out >/dev/null
rm -rf out/_CPack_Packages
echo "Paquet : $(ls out/valdrine_*.deb)"
