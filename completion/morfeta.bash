# Bash completion for morfeta: its options, the values of --format,
# directories for -C and for the directory argument, files for --import.
# The names of files and directories are left to readline's own completion
# (compopt -o dirnames, -o default), which takes and writes back quotes and
# backslashes as the shell reads them, so "my notes.txt" and "dir one"
# complete whole. Word lists are read one word a line with mapfile, never
# split by the shell.
_morfeta() {
  local options='-C --search --count -q --quiet --show --blank --append --set --export --all
                 --import --name --skip-bad --restore --format --delimiter --check --history
                 --forget-before --undo --serve
                 --password-file --cert --key --host --allow-write --insecure -h --help -V
                 --version'
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  # The shell's word breaks make "--format=cs" three words: "--format", "="
  # and "cs".
  if [[ $cur == = ]]; then
    cur=''
  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  COMPREPLY=()
  # The text after --append N and --set N is a note's, not a name.
  if [[ $COMP_CWORD -ge 3 ]]; then
    case ${COMP_WORDS[COMP_CWORD - 2]} in
      --append | --set) return ;;
    esac
  fi
  case $prev in
    -C)
      compopt -o dirnames
      return
      ;;
    --import)
      if [[ $cur == - ]]; then
        COMPREPLY=(-)
      else
        compopt -o default
      fi
      return
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W 'text csv json' -- "$cur")
      return
      ;;
    --password-file | --cert | --key)
      compopt -o default
      return
      ;;
    --delimiter)
      mapfile -t COMPREPLY < <(compgen -W ', ;' -- "$cur")
      return
      ;;
    --search | --name | --serve | --host | --show | --blank | --append | --set | --forget-before)
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  compopt -o dirnames
}
complete -F _morfeta morfeta
