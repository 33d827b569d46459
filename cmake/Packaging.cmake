# `cpack -G DEB` in the build directory makes morfeta_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morfeta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Morfeta authors")
set(CPACK_PACKAGE_CONTACT "${MORFETA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal archive of one-line notes with approximate search")
set(CPACK_PACKAGE_DESCRIPTION
    "Morfeta is a full-screen terminal program (80 x 25, Italian texts) that keeps\n\
an archive of one-line notes on books, records, cassettes or magazine\n\
articles and finds them again with -AND-, -OR-, NOT- and the approximate\n\
ALM- match, which also finds misspelt words.\n\
.\n\
From the shell, without the screen: morfeta --search prints the notes an\n\
expression finds (--count only their number) as text, CSV or JSON; the\n\
commands --show, --blank, --append and --set read and change a note by\n\
its number, --history lists the changes and --undo takes the last one\n\
back; --export and --import move notes out and in, and --import --restore\n\
rebuilds an archive byte for byte from an --export --all; --check reads an\n\
archive for faults; --serve opens it in a web browser. Bash, zsh and fish\n\
complete its options.\n\
.\n\
A trial archive of notes on old computing magazines is installed under\n\
/usr/share/morfeta.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripping leaves the compiler's .comment section, which a package does
# not need (see the install rule in Release.cmake).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printing goes through the spooler's lp command; without it Morfeta still runs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
