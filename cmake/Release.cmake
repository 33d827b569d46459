# What ships besides the binary (man page, trial archive), the checks of those
# files, the fuzz targets and the Debian package.

set(MORFETA_TRIAL_FILES ${PROJECT_SOURCE_DIR}/examples/DESCRIVE.MRF
                        ${PROJECT_SOURCE_DIR}/examples/RIVISTE.MRF)
option(MORFETA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

# Man pages are shipped compressed, as Debian's policy wants; -n keeps the
# archive free of time stamps so that packages build byte-identically.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(morfeta_man_page ${CMAKE_CURRENT_BINARY_DIR}/morfeta.1.gz)
add_custom_command(
  OUTPUT ${morfeta_man_page}
  COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/docs/morfeta.1 > ${morfeta_man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/morfeta.1
  VERBATIM)
add_custom_target(morfeta_man_page ALL DEPENDS ${morfeta_man_page})

install(FILES ${morfeta_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MORFETA_TRIAL_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/morfeta)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(MORFETA_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/ReleaseTests.cmake)
endif()
if(MORFETA_FUZZ)
  add_subdirectory(fuzz)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
