# Fish completion for morfeta: its options, the values of --format,
# directories for -C and for the directory argument, files for --import.
# No file names but where an option takes one; the directory argument,
# except where the text after --append N or --set N stands.
complete -c morfeta -f
complete -c morfeta -n 'not contains -- (commandline -opc)[-2] --append --set' -a '(__fish_complete_directories (commandline -ct) directory)'
complete -c morfeta -s C -x -a '(__fish_complete_directories (commandline -ct) directory)' -d "lavora sull'archivio di DIR"
complete -c morfeta -l search -x -d 'cerca come la Ricerca; ripetibile'
complete -c morfeta -l count -d 'con --search: soltanto il numero delle note trovate'
complete -c morfeta -s q -l quiet -d 'senza il conteggio, il testo di prima e di dopo o le righe di accesso'
complete -c morfeta -l show -x -d 'stampa la nota che contiene il record N'
complete -c morfeta -l blank -x -d 'annulla la nota N'
complete -c morfeta -l append -x -d 'aggiunge TESTO in fondo alla nota N'
complete -c morfeta -l set -x -d '--blank N e poi --append N TESTO'
complete -c morfeta -l export -d 'stampa tutte le note con il loro numero'
complete -c morfeta -l all -d 'con --export: anche le note annullate'
complete -c morfeta -l import -r -F -a '-' -d "aggiunge in fondo all'archivio le note di FILE"
complete -c morfeta -l name -x -d "con --import: il nome dell'archivio da creare"
complete -c morfeta -l skip-bad -d 'con --import: tralascia le righe errate'
complete -c morfeta -l restore -d "con --import: ricrea byte per byte l'archivio scritto da --export --all"
complete -c morfeta -l delimiter -x -a ', ;' -d 'con --import --format csv: il separatore dei campi'
complete -c morfeta -l format -x -a 'text csv json' -d 'il formato di --export e --import'
complete -c morfeta -l check -d "controlla l'archivio senza cambiarlo"
complete -c morfeta -l history -d 'i cambiamenti del giornale, dal più recente'
complete -c morfeta -l forget-before -x -d 'con --history: toglie le voci anteriori al giorno'
complete -c morfeta -l undo -d 'ripristina il cambiamento più recente ancora in vigore'
complete -c morfeta -l serve -x -d "apre l'archivio nel browser"
complete -c morfeta -l password-file -r -F -d 'con --serve: il file della password'
complete -c morfeta -l cert -r -F -d 'con --serve: il certificato TLS'
complete -c morfeta -l key -r -F -d 'con --serve: la chiave privata TLS'
complete -c morfeta -l host -x -d "con --serve: un altro nome dell'archivio"
complete -c morfeta -l allow-write -d 'con --serve: anche inserire e aggiornare note'
complete -c morfeta -l insecure -d 'con --serve: --allow-write fuori da 127.0.0.1 senza TLS'
complete -c morfeta -s h -l help -d "mostra l'aiuto"
complete -c morfeta -s V -l version -d 'mostra la versione'
