# The one version, the project's, everywhere a user reads one: --version,
# the newest entry of NEWS.md (the package's changelog), the man page and
# the package named in the README.
#   cmake -DVERSION=1.1.0 -DBINARY=morfeta -DSOURCE=checkout -P CheckVersion.cmake
set(problems "")
macro(expect what found)
  if(NOT "${found}" STREQUAL "${VERSION}")
    string(APPEND problems "\n  ${what} says \"${found}\"")
  endif()
endmacro()

execute_process(COMMAND ${BINARY} --version OUTPUT_VARIABLE version_text COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^morfeta ([^\n]*)" line "${version_text}")
expect("morfeta --version" "${CMAKE_MATCH_1}")

file(STRINGS ${SOURCE}/NEWS.md headings REGEX "^## ")
list(GET headings 0 newest)
string(REGEX MATCH "^## ([^ ]+) " line "${newest}")
expect("the newest entry of NEWS.md (${newest})" "${CMAKE_MATCH_1}")

file(STRINGS ${SOURCE}/docs/morfeta.1 title REGEX "^\\.TH ")
string(REGEX MATCH "\"Morfeta ([^\"]+)\"" line "${title}")
expect("the man page's title line" "${CMAKE_MATCH_1}")

file(STRINGS ${SOURCE}/README.md packages REGEX "morfeta_[0-9][^_]*_")
foreach(package IN LISTS packages)
  string(STRIP "${package}" package)
  string(REGEX MATCH "morfeta_([^_]+)_" line "${package}")
  expect("README.md (${package})" "${CMAKE_MATCH_1}")
endforeach()

if(problems)
  message(FATAL_ERROR "The version is ${VERSION} (project() in CMakeLists.txt), but:${problems}")
endif()
