#!/usr/bin/env bash
# Rewrites the "files" list of every model manifest (model/<id>/<id>.json) from the
# model folder as it is served (see assemble.sh): each file of the model folder and
# each shared/ file its page loads, except the manifest itself, with its size in
# bytes and its sha256. Run it after changing any model or shared file; the backend
# checks every download against these values.
#
# The manifests keep "files" as their last member, so everything from the line
# '  "files": [' to the end is regenerated and everything above it is kept as written.
set -euo pipefail

cd "$(dirname "$0")"
shopt -s nullglob

# The sums are taken from the served layout, so the shared files count once per
# model that loads them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./assemble.sh "$work/samples"
served="$work/samples/"

status=0
for dir in model/*/; do
  id=$(basename "$dir")
  manifest="$dir$id.json"
  if [[ ! "$id" =~ ^[a-z0-9][a-z0-9-]{0,63}$ ]]; then
    echo "skipping $dir: not a valid model id" >&2
    status=1
    continue
  fi
  if [[ ! -f "$manifest" ]]; then
    echo "skipping $dir: no manifest $manifest" >&2
    status=1
    continue
  fi
  head_lines=$(grep -n '^  "files": \[' "$manifest" | head -n1 | cut -d: -f1 || true)
  if [[ -z "$head_lines" ]]; then
    echo "$manifest: no '  \"files\": [' line to regenerate from" >&2
    status=1
    continue
  fi

  tmp=$(mktemp "$dir.manifest.XXXXXX")
  head -n $((head_lines - 1)) "$manifest" > "$tmp"
  echo '  "files": [' >> "$tmp"

  mapfile -t files < <(cd "$served$dir" && find . -type f ! -name '.*' ! -path './.*' ! -name "$id.json" | sed 's|^\./||' | LC_ALL=C sort)
  for ((i = 0; i < ${#files[@]}; i++)); do
    path=${files[$i]}
    # Paths go into JSON unescaped, so only plain names are accepted.
    if [[ ! "$path" =~ ^[A-Za-z0-9._/-]+$ ]]; then
      echo "$dir$path: file name needs characters this script does not write into JSON" >&2
      rm -f "$tmp"
      exit 1
    fi
    size=$(stat -c %s "$served$dir$path")
    sum=$(sha256sum "$served$dir$path" | cut -d' ' -f1)
    sep=','
    (( i == ${#files[@]} - 1 )) && sep=''
    printf '    {"path": "%s", "size": %s, "sha256": "%s"}%s\n' "$path" "$size" "$sum" "$sep" >> "$tmp"
  done
  printf '  ]\n}\n' >> "$tmp"

  # The entry page and the cover must be among the listed files.
  for key in entry preview; do
    value=$(sed -n "s/^  \"$key\": \"\([^\"]*\)\".*/\1/p" "$tmp")
    if [[ -z "$value" || ! " ${files[*]} " == *" $value "* ]]; then
      echo "$manifest: \"$key\" ($value) is not one of the model's files" >&2
      status=1
    fi
  done

  chmod 644 "$tmp"
  mv "$tmp" "$manifest"
  echo "$manifest: ${#files[@]} files"
done
exit $status
