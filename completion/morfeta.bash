# Bash completion for morfeta: its options, the formats, directories for
# -C and the directory argument, files for --import.
_morfeta() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"
  case "$prev" in
    -C)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W 'text csv json' -- "$cur"))
      return
      ;;
    --import)
      COMPREPLY=($(compgen -f -- "$cur"))
      [[ -z "$cur" || "-" == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    --search | --name)
      return
      ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W '-C --search --count --export --all --import --name --skip-bad
                             --format --check --help --version' -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -d -- "$cur"))
}
complete -o filenames -F _morfeta morfeta
