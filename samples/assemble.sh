#!/usr/bin/env bash
# Lays out the sample source as it is served, in the folder given: everything here
# except shared/ and the authoring files (this README and the scripts), with each file of shared/ copied into every model folder whose
# index.html loads it (src="…" or href="…"). The shared code has one home in the
# tree, yet every model folder that goes out is complete on its own, since a
# manifest may only list files inside its own folder.
#
# The build runs this into <folder of the programs>/samples; update-manifests.sh and
# render-covers.sh run it into a scratch folder, so they see exactly what is served.
set -euo pipefail

if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: $0 <output folder>" >&2
  exit 2
fi
src=$(cd "$(dirname "$0")" && pwd)
out=$(realpath -m -- "$1")
parent=$(dirname "$out")

# The output is replaced whole (see below), so refuse to replace anything that is
# not an earlier layout: a mistyped argument must not wipe an unrelated folder.
if [[ -e "$out" && ! ( -f "$out/index.json" && -d "$out/model" ) ]]; then
  echo "$out exists and is not a sample source; not replacing it" >&2
  exit 1
fi

mkdir -p "$parent"
# Built beside the output and swapped in at the end: a file deleted from the tree
# does not linger in the output, and a failed run leaves the last good layout.
stage=$(mktemp -d "$parent/.samples.XXXXXX")
trap 'rm -rf "$stage"' EXIT
chmod 755 "$stage"
cp -a "$src/." "$stage/"
rm -rf "$stage/shared" "$stage/README.md" "$stage"/*.sh

for dir in "$stage"/model/*/; do
  page="${dir}index.html"
  [[ -f "$page" ]] || continue
  for shared in "$src"/shared/*; do
    name=$(basename "$shared")
    grep -qF -e "src=\"$name\"" -e "href=\"$name\"" "$page" || continue
    # A model keeping its own file under a shared name would leave two homes for
    # one file, and which one ships would depend on this script.
    if [[ -e "$dir$name" ]]; then
      echo "model/$(basename "$dir")/$name: the model has its own copy of shared/$name; keep one" >&2
      exit 1
    fi
    cp "$shared" "$dir$name"
  done
done

rm -rf "$out"
mv "$stage" "$out"
trap - EXIT
