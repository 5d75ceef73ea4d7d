#!/usr/bin/env bash
# Lays out the sample source as it is served, in the folder given: everything here
# except shared/ and the authoring files (this README and the scripts), with each file of shared/ copied into every model folder whose
# index.html loads it (src="…" or href="…"). The shared code has one home in the
# tree, yet every model folder that goes out is complete on its own, since a
# manifest may only list files inside its own folder.
#
# With --source-tool, the models are then published with that orvy-source: each
# manifest gets its "files" list (size and sha256 of every file), index.json the
# sha256 of every manifest in the order of model/index.json, index.json.sig the
# signature made with --key, and source.pub the public key to check it with.
# Without it, the layout is only for looking at the pages (render-covers.sh).
#
# The build runs this with orvy-source into <folder of the programs>/samples;
# render-covers.sh runs it without into a scratch folder.
set -euo pipefail

usage() {
  echo "usage: $0 <output folder> [--source-tool <orvy-source> --key <secret key> --public-key <public key>]" >&2
  exit 2
}
[[ $# -ge 1 && -n "$1" ]] || usage
out=$(realpath -m -- "$1")
shift
tool="" secret="" public=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --source-tool) tool="${2:-}" ;;
    --key) secret="${2:-}" ;;
    --public-key) public="${2:-}" ;;
    *) usage ;;
  esac
  [[ $# -ge 2 ]] || usage
  shift 2
done
if [[ -n "$tool" && ( -z "$secret" || -z "$public" ) ]]; then
  echo "--source-tool needs --key and --public-key" >&2
  exit 2
fi
src=$(cd "$(dirname "$0")" && pwd)
parent=$(dirname "$out")

# The output is replaced whole (see below), so refuse to replace anything that is
# not an earlier layout: a mistyped argument must not wipe an unrelated folder.
if [[ -e "$out" && ! -d "$out/model" ]]; then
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

if [[ -n "$tool" ]]; then
  # The published tree replaces the authored model folders (and their order file).
  "$tool" build "$stage/model" "$stage/.published" >/dev/null
  rm -rf "$stage/model"
  mv "$stage/.published/model" "$stage/.published/index.json" "$stage/"
  rmdir "$stage/.published"
  "$tool" sign "$stage" --key "$secret" >/dev/null
  install -m 644 "$public" "$stage/source.pub"
  # Every build proves the signed tree checks out as the backend will read it.
  if ! report=$("$tool" verify "$stage" --public-key "$stage/source.pub"); then
    echo "$report" >&2
    exit 1
  fi
fi

rm -rf "$out"
mv "$stage" "$out"
trap - EXIT
