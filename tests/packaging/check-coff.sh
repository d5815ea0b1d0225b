#!/usr/bin/env bash
# Compiles the resource script into the COFF object that a MinGW link takes, and checks that it is one for
# x86-64 with a resource section.
# usage: check-coff.sh OBJECT WINDRES-COMMAND...
set -euo pipefail
object=$1
shift
"$@" --output-format=coff -o "$object"
headers=$(x86_64-w64-mingw32-objdump -h "$object")
grep -q 'file format pe-x86-64' <<<"$headers" || { echo "not an x86-64 COFF object:"; echo "$headers"; exit 1; }
grep -q ' \.rsrc ' <<<"$headers" || { echo "no .rsrc section:"; echo "$headers"; exit 1; }
echo "$object: pe-x86-64 object with a .rsrc section"
