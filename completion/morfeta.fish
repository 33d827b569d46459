# Fish completion for morfeta: its options, the values of --format,
# directories for -C and for the directory argument, files for --import.
complete -c morfeta -f -a '(__fish_complete_directories (commandline -ct) directory)'
complete -c morfeta -s C -x -a '(__fish_complete_directories (commandline -ct) directory)' -d "lavora sull'archivio di DIR"
complete -c morfeta -l search -x -d 'cerca come la Ricerca; ripetibile'
complete -c morfeta -l count -d 'con --search: soltanto il numero delle note trovate'
complete -c morfeta -l export -d 'stampa tutte le note con il loro numero'
complete -c morfeta -l all -d 'con --export: anche le note annullate'
complete -c morfeta -l import -r -F -a '-' -d "aggiunge in fondo all'archivio le note di FILE"
complete -c morfeta -l name -x -d "con --import: il nome dell'archivio da creare"
complete -c morfeta -l skip-bad -d 'con --import: tralascia le righe errate'
complete -c morfeta -l format -x -a 'text csv json' -d 'il formato di --export e --import'
complete -c morfeta -l check -d "controlla l'archivio senza cambiarlo"
complete -c morfeta -s h -l help -d "mostra l'aiuto"
complete -c morfeta -s V -l version -d 'mostra la versione'
