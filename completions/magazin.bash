# bash completion for magazin: its options, and for the issue a directory, an archive or an image.
_magazin() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    --dump|--text|--export-html|--export-text)
      COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
    --screenshot)
      COMPREPLY=($(compgen -f -X '!*.[pP][nN][gG]' -- "$cur") $(compgen -d -- "$cur"))
      compopt -o filenames 2>/dev/null; return ;;
    --input|--grep)
      return ;;
  esac
  case $cur in
    --colors=*)
      COMPREPLY=($(compgen -W '24 256 16 mono' -- "${cur#--colors=}")); return ;;
    -*)
      COMPREPLY=($(compgen -W '--window --aspect --headless --no-mouse --lf --utf8 --weiter --colors=
        --input --dump --text --screenshot --export-html --export-text --grep --help -h --version' -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
      return ;;
  esac
  COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null
}
complete -F _magazin magazin
