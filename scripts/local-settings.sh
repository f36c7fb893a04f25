#!/usr/bin/env bash
# Makes the settings that the run command (and the window tests) run the app
# and the local service with: a copy of the given settings whose Alipay
# signing key is a throwaway RSA key of this machine, made on first use and
# kept in FOLDER (untracked), with the public half that the local service
# checks the app's order signatures with.
#
#   bash scripts/local-settings.sh SETTINGS FOLDER
#
# FOLDER then holds alipay-key.pem (the private key, kept across runs),
# alipay-public.pem and settings.json (rewritten from SETTINGS each time).
# Prints the path of settings.json. Needs openssl and jq.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: bash scripts/local-settings.sh SETTINGS FOLDER" >&2
  exit 2
fi
source_settings=$1
folder=$2
[ -f "$source_settings" ] || { echo "local-settings: no settings file $source_settings" >&2; exit 2; }

umask 077
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
key="$folder/alipay-key.pem"
if [ ! -s "$key" ]; then
  openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$key.new" 2>/dev/null
  mv "$key.new" "$key"
fi
openssl pkey -in "$key" -pubout -out "$folder/alipay-public.pem.new"
mv "$folder/alipay-public.pem.new" "$folder/alipay-public.pem"

# The key's Base64 body on one line, as the setting holds it. A relative
# data folder keeps meaning the one beside the original settings.
body=$(sed '1d;$d' "$key" | tr -d '\n')
base=$(cd "$(dirname "$source_settings")" && pwd)
jq --arg key "$body" --arg base "$base" '
  .alipay.privateKey = $key
  | if (.storage.dataRoot | type) == "string"
       and (.storage.dataRoot | startswith("/") | not)
       and (.storage.dataRoot | startswith("~/") | not)
    then .storage.dataRoot = ($base + "/" + .storage.dataRoot) else . end
' "$source_settings" >"$folder/settings.json.new"
mv "$folder/settings.json.new" "$folder/settings.json"
echo "$folder/settings.json"
