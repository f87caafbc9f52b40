#!/usr/bin/env bash
# Links planted beside a file that a script replaces, at the name the
# replace once used (NAME.tarvex-new) and at names of the form it uses now
# (NAME.tarvex- and twelve characters): symbolic links to files elsewhere, a
# dangling one, and hard links. Replaces that succeed, and the same replaces
# with each OS operation in turn failing (--fail-io N), must leave every link
# and every file a link leads to byte for byte and mode for mode as it was,
# make nothing the dangling link names, and leave nothing beside the file.
#
#   planted_links.sh WORK TARVEX XTRA [EMULATOR...]
#
# Under an emulator (wine) the library's paths start with Z:.
set -euo pipefail

work=$1 tarvex=$2 xtra=$3
shift 3
emulator=("$@")
prefix=""
[ ${#emulator[@]} -eq 0 ] || prefix=Z:

rm -rf "$work"
mkdir -p "$work/movie"
cd "$work"
movie=$work/movie
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

printf 'victim' >victim.txt
chmod 600 victim.txt
printf 'victim two' >victim2.bin
chmod 604 victim2.bin
printf 'old save' >movie/save.txt
printf 'old data' >movie/data.bin
chmod 640 movie/save.txt movie/data.bin
ln -s ../victim.txt movie/save.txt.tarvex-new
ln victim2.bin movie/data.bin.tarvex-new
ln -s ../victim.txt movie/save.txt.tarvex-000000000000
ln victim2.bin movie/save.txt.tarvex-aaaaaaaaaaaa
ln -s ../made-by-a-write movie/data.bin.tarvex-zzzzzzzzzzzz
planted="data.bin.tarvex-new data.bin.tarvex-zzzzzzzzzzzz save.txt.tarvex-000000000000 save.txt.tarvex-aaaaaaaaaaaa save.txt.tarvex-new"
victim_inode=$(stat -c %i victim2.bin)

check() {
  local when=$1
  [ "$(cat victim.txt)" = victim ] || fail "$when: victim.txt changed"
  [ "$(stat -c '%a %h %F' victim.txt)" = "600 1 regular file" ] || fail "$when: victim.txt is now $(stat -c '%a %h %F' victim.txt)"
  [ "$(cat victim2.bin)" = "victim two" ] || fail "$when: victim2.bin changed"
  [ "$(stat -c '%a %h %F' victim2.bin)" = "604 3 regular file" ] || fail "$when: victim2.bin is now $(stat -c '%a %h %F' victim2.bin)"
  [ "$(readlink movie/save.txt.tarvex-new)" = ../victim.txt ] || fail "$when: the link at the old beside name changed"
  [ "$(readlink movie/save.txt.tarvex-000000000000)" = ../victim.txt ] || fail "$when: a planted link changed"
  [ "$(readlink movie/data.bin.tarvex-zzzzzzzzzzzz)" = ../made-by-a-write ] || fail "$when: the dangling link changed"
  for hard in data.bin.tarvex-new save.txt.tarvex-aaaaaaaaaaaa; do
    [ "$(stat -c %i "movie/$hard")" = "$victim_inode" ] || fail "$when: the hard link $hard changed"
  done
  [ ! -e made-by-a-write ] || fail "$when: a file was made through the dangling link"
  local names
  names=$(cd movie && ls -A | sort | tr '\n' ' ')
  [ "$names" = "data.bin data.bin.tarvex-new data.bin.tarvex-zzzzzzzzzzzz save.txt save.txt.tarvex-000000000000 save.txt.tarvex-aaaaaaaaaaaa save.txt.tarvex-new " ] ||
    fail "$when: the folder holds $names"
  # The replaced files keep their mode; under wine they have wine's mode for
  # new files, as Windows gives them their folder's access list.
  local mode=640
  [ ${#emulator[@]} -eq 0 ] || mode=644
  for file in save.txt data.bin; do
    [ "$(stat -c '%a %h %F' "movie/$file")" = "$mode 1 regular file" ] || fail "$when: $file is now $(stat -c '%a %h %F' "movie/$file")"
  done
}

run() {
  "${emulator[@]}" "$tarvex" run - --xtra "$prefix$xtra" --movie-path "$prefix$movie" "$@"
}

# Replaces that go through.
output=$(printf '%s\n' 'put tvWriteFile("@/save.txt", "new save")' 'put tvWriteBinFile("@/data.bin", [1, 2, 3])' \
  'put tvReadFile("@/save.txt")' 'put tvReadBinFile("@/data.bin")' | run)
[ "$output" = $'-- 0\n-- 0\n-- "new save"\n-- [1, 2, 3]' ] || fail "the replaces printed: $output"
check "after the replaces"

# Each operation of a replace failing in turn: the file is old or new whole
# (new only after a 4 from the flush of the folder, once it took its place).
for n in $(seq 1 16); do
  before=$(cat movie/save.txt)
  output=$(printf '%s\n' "put tvWriteFile(\"@/save.txt\", \"save $n\")" | run --fail-io "$n")
  after=$(cat movie/save.txt)
  case $output in
    "-- 0") [ "$after" != "$before" ] || fail "--fail-io $n: 0, but the file kept its content" ;;
    "-- "[1-9]) [ "$after" = "$before" ] || [ "$after" = "save $n" ] || fail "--fail-io $n: $output, and the file holds $after" ;;
    *) fail "--fail-io $n printed: $output" ;;
  esac
  check "--fail-io $n"
done
exit $status
