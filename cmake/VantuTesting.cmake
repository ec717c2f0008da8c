# vantu_add_test(<name> SOURCES <files...> LIBS <targets...> [PREFIX <prefix>])
# One GoogleTest program; its cases run under CTest with SDL on its dummy drivers, so drawing
# tests read back real pixels without a display. They carry the label "unit": the suites that
# need no X server, which the Debian package build runs (ctest -L unit). The label goes first:
# the discovery hands each list item on as a word of its own, so only the first item of
# ENVIRONMENT arrives, and anything after it would be lost. PREFIX goes before each case's name
# (the solver's rooms name their cases "solver/<room>/...", so that ctest -R selects a room).
function(vantu_add_test name)
    cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantu_options GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${ARG_PREFIX}"
        PROPERTIES LABELS unit ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
