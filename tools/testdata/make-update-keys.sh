#!/bin/sh
# Makes the updater's test key pair and one signature made by openssl itself (so that the
# tests check our verifier against the signing tool's output). The private key is a test key
# and signs nothing but test fixtures.
#   tools/testdata/make-update-keys.sh
set -eu
out="$(cd "$(dirname "$0")/../.." && pwd)/testdata/update"
mkdir -p "$out"
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$out/test-private.pem"
openssl pkey -in "$out/test-private.pem" -pubout -out "$out/test-public.pem"
# A second pair: a valid key that is not the publisher's.
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$out/other-private.pem"
openssl pkey -in "$out/other-private.pem" -pubout -out "$out/other-public.pem"
printf 'signed by openssl\n' > "$out/openssl-signed.txt"
openssl dgst -sha256 -sign "$out/test-private.pem" -out "$out/openssl-signed.txt.sig" \
    "$out/openssl-signed.txt"
