# What ships besides the binary (man page, shell completions, trial archive,
# licence, changelog), the checks of those files, the fuzz targets and the
# Debian package.

set(MORFETA_TRIAL_FILES ${PROJECT_SOURCE_DIR}/examples/DESCRIVE.MRF
                        ${PROJECT_SOURCE_DIR}/examples/RIVISTE.MRF)

set(MORFETA_MAINTAINER "The Morfeta authors <morfeta@example.org>"
    CACHE STRING "Maintainer field of the Debian package: a name and a mail address")

# Man pages and changelogs are shipped compressed, as Debian's policy wants;
# -n keeps the archive free of time stamps so that packages build
# byte-identically.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(morfeta_compressed target source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
set(morfeta_man_page ${CMAKE_CURRENT_BINARY_DIR}/morfeta.1.gz)
morfeta_compressed(morfeta_man_page ${PROJECT_SOURCE_DIR}/docs/morfeta.1 ${morfeta_man_page})
# NEWS.md, in the form of a Debian changelog.
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog
  COMMAND ${CMAKE_COMMAND} -DNEWS=${PROJECT_SOURCE_DIR}/NEWS.md
          -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/changelog -DMAINTAINER=${MORFETA_MAINTAINER}
          -P ${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md ${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake
  VERBATIM)
set(morfeta_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
morfeta_compressed(morfeta_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog ${morfeta_changelog})

# The licence in Debian's machine-readable copyright format, made from
# LICENSE itself: the holder from its copyright line, and the permission
# text that follows that line, indented, with " ." for a blank line.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE morfeta_licence)
string(REGEX REPLACE "^Copyright \\([cC]\\) " "" MORFETA_COPYRIGHT_HOLDER "${MORFETA_COPYRIGHT}")
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" morfeta_licence "${morfeta_licence}")
string(STRIP "${morfeta_licence}" morfeta_licence)
string(REPLACE "\n\n" "\n.\n" morfeta_licence "${morfeta_licence}")
string(REPLACE "\n" "\n " MORFETA_LICENSE_BODY " ${morfeta_licence}")
set(morfeta_copyright ${CMAKE_CURRENT_BINARY_DIR}/copyright)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${morfeta_copyright} @ONLY)

install(FILES ${morfeta_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MORFETA_TRIAL_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/morfeta)
# The shell completions, where each shell looks for a command's: bash and
# fish under the data directory of any prefix; zsh in the directory its
# Debian package reserves for packages under /usr, and in the one it keeps
# for local installs under any other prefix, the only two on its path.
install(FILES ${PROJECT_SOURCE_DIR}/completion/morfeta.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME morfeta)
install(FILES ${PROJECT_SOURCE_DIR}/completion/morfeta.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(morfeta_zsh_directory vendor-completions)
  else()
    set(morfeta_zsh_directory site-functions)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${morfeta_zsh_directory}\"
       TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/completion/_morfeta\")")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${morfeta_changelog} ${morfeta_copyright}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Everything the install rules take, which `make install` builds first.
add_custom_target(morfeta_shipped DEPENDS morfeta morfeta-serve morfeta_man_page morfeta_changelog)

# A stripped install (the package, `make install`) also drops the compiler's
# .comment section, which strip keeps and nothing at run time reads.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${CMAKE_INSTALL_BINDIR}/morfeta ${MORFETA_SERVER_DIR}/morfeta-serve)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

if(MORFETA_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/ReleaseTests.cmake)
endif()
if(MORFETA_FUZZ)
  add_subdirectory(fuzz)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
