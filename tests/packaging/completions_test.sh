#!/bin/bash
# The shells' completions offer every option `magazin --help` lists, and what they complete is
# right where it can be asked: bash's function and fish's table run, zsh's file at least parses.
# Arguments: the magazin program and the completions folder.
set -u
magazin=$1 dir=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

options=$("$magazin" --help | grep -oE '(^| |\[)--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+' | sort -u)
[ -n "$options" ] || fail "magazin --help lists no options"
for file in magazin.bash _magazin magazin.fish; do
  for option in $options; do
    name=${option#--}
    # fish spells a long option as "-l name".
    grep -qE -- "(--|-l )$name([^a-z0-9-]|$)" "$dir/$file" || fail "$file lacks $option"
  done
done

# bash: the words before the cursor in, COMPREPLY out.
bash_complete() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _magazin; [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$dir/magazin.bash" "$@" 2>/dev/null | sort | tr '\n' ' '
}
check() {
  local what=$1 got=$2 want=$3
  [ "$got" = "$want" ] || fail "$what: got '$got', want '$want'"
}
check "bash --col" "$(bash_complete magazin --col)" "--colors= "
check "bash --colors=2" "$(bash_complete magazin --colors=2)" "24 256 "
check "bash --exp" "$(bash_complete magazin --exp)" "--export-html --export-text "
check "bash after --grep" "$(bash_complete magazin --grep '')" ""
check "bash an issue" "$(cd "$dir/.." && bash_complete magazin examples/he)" "examples/heft "

fish_complete() { fish -c "source $dir/magazin.fish; complete -C '$1'" | cut -f1 | sort | tr '\n' ' '; }
check "fish --colors=" "$(fish_complete 'magazin --colors=')" "--colors=16 --colors=24 --colors=256 --colors=mono "
check "fish --export-" "$(fish_complete 'magazin --export-')" "--export-html --export-text "

zsh -n "$dir/_magazin" || fail "_magazin does not parse"
bash -n "$dir/magazin.bash" || fail "magazin.bash does not parse"
exit $failed
