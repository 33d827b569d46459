# Checks of the shipped files: the trial archive answers the help page's
# example searches, it is what its generator makes of the note list, one
# version is told everywhere, and the man page formats without warnings.

find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB morfeta_example_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/examples/*.cpp)
add_executable(examples_tests ${morfeta_example_tests})
target_link_libraries(examples_tests PRIVATE morfeta_menu morfeta_search morfeta_test_session
                                             GTest::gtest_main)
target_compile_definitions(examples_tests PRIVATE MORFETA_TRIAL_DIR="${PROJECT_SOURCE_DIR}/examples")
gtest_discover_tests(examples_tests DISCOVERY_TIMEOUT 30)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME TrialArchive.RegeneratesByteIdentically
           COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE}
                   -DSOURCE=${PROJECT_SOURCE_DIR} -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/trial-regen
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckTrialArchive.cmake)
endif()

add_test(NAME Release.OneVersionEverywhere
         COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DBINARY=$<TARGET_FILE:morfeta>
                 -DSOURCE=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckVersion.cmake)

find_program(GROFF_PROGRAM groff)
if(GROFF_PROGRAM)
  add_test(NAME ManPage.FormatsWithoutWarnings
           COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF_PROGRAM}
                   -DPAGE=${PROJECT_SOURCE_DIR}/docs/morfeta.1
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckManPage.cmake)
endif()

# Every fuzz target replays its corpus (seeds and crash reproducers) as a test.
include(${PROJECT_SOURCE_DIR}/fuzz/Targets.cmake)
foreach(entry ${MORFETA_FUZZ_TARGETS})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 name)
  list(GET parts 1 libraries)
  string(REPLACE "," ";" libraries ${libraries})
  add_executable(${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp
                                ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
  target_link_libraries(${name}_replay PRIVATE ${libraries})
  add_test(NAME FuzzCorpus.${name} COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
endforeach()
