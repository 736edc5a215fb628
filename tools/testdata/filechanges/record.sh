#!/bin/sh
# Records what real editors and tools do to a watched folder, as inotify reports it, into
# testdata/filechanges/<case>.events: one event a line, "EVENTS|PATH" with the watched root
# written as ROOT. Needs inotify-tools, vim, sed and perl; the tests only read the results.
set -eu
out="$(cd "$(dirname "$0")/../../.." && pwd)/testdata/filechanges"
mkdir -p "$out"

record() {
    name="$1"; shift
    root="$(mktemp -d)"
    mkdir -p "$root/docs"
    printf 'one\ntwo\n' > "$root/docs/notes.txt"
    mkdir -p "$root.outside/album/disc1"
    printf 'x' > "$root.outside/album/disc1/track.mp3"
    inotifywait -m -r -q --format '%e|%w%f' "$root" > "$root.log" &
    watcher=$!
    sleep 1
    (cd "$root/docs" && "$@")
    sleep 1
    kill "$watcher"
    wait "$watcher" 2>/dev/null || true
    sed "s|$root|ROOT|g" "$root.log" > "$out/$name.events"
    rm -rf "$root" "$root.outside" "$root.log"
}

# vim saving in place, with its swap files.
record vim-save vim -u NONE -N -es -c 'set backupcopy=no writebackup nobackup' \
    -c '%s/one/three/' -c 'wq' notes.txt
# sed -i: a temporary file in the same folder, renamed over the original.
record sed-inplace sed -i 's/one/four/' notes.txt
# perl -pi: the original is opened, removed and written anew under its name.
record perl-inplace perl -pi -e 's/one/five/' notes.txt
# A folder tree moved in, a file written in it, the tree moved out again.
record folder-in-out sh -c 'mv ../../"$(basename "$(dirname "$PWD")")".outside/album ../album &&
    printf more >> ../album/disc1/track.mp3 && sleep 0.2 && mv ../album /tmp/album.$$ &&
    rm -rf /tmp/album.$$'
