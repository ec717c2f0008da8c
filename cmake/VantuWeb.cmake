# The page's build (the "web" preset, through emscripten): the libraries the game is made of, the
# page itself and, with VANTU_BUILD_TESTS, the unit suites of the rules, the pictures and the
# solver under node. No X11, no SDL from the host, no packaging, no fuzzing, no benchmarks.

# emscripten's own SDL 1.2 stands where the host's is found on the desktop: its headers are on the
# compiler's path and its library is linked in by the compiler, so the target carries nothing.
add_library(PkgConfig::SDL INTERFACE IMPORTED)

# Failures are C++ exceptions, thrown and caught in the browser's own wasm exception handling;
# without it a failure reaches the page as a bare number. Everything built here, GoogleTest too,
# must agree on it.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# node as the suites' runner, as the toolchain names it, with what emscripten's output needs of it.
set(vantu_node ${CMAKE_CROSSCOMPILING_EMULATOR})

if(VANTU_BUILD_TESTS)
    enable_testing()
    # GoogleTest built for wasm from the sources Debian ships beside its host libraries.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Its own GTest::gtest and GTest::gtest_main serve as the host's do.
endif()

# Cases that do not run under node, by suite and name. The picture files' cases start SDL, whose
# page version listens to the page's document and draws on canvases, which node has not (the page's
# own tests read every picture error in the browser). And the one difference of wording: the
# browser's C library (musl) calls EIO "I/O error" where the desktop's (glibc) says
# "Input/output error", and that case spells glibc's text out.
set(vantu_node_skipped
    SurfaceFileTest.*                  # SDL needs a page
    Failure.IoNamesStageFileAndCause)  # glibc's wording of strerror(EIO)
list(JOIN vantu_node_skipped ":" vantu_node_filter)

# vantu_add_test(<name> SOURCES <files...> LIBS <targets...>): as on the desktop, one GoogleTest
# program, here run whole under node as one CTest entry labelled "node".
function(vantu_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantu_options GTest::gtest GTest::gtest_main)
    # The suites read and write the machine's own folders, as the desktop's do. A system call the
    # browser's C library lacks links as a stub that stops the suite if a case ever calls it.
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
        -sERROR_ON_UNDEFINED_SYMBOLS=0)
    add_test(NAME node_${name}
        COMMAND ${vantu_node} $<TARGET_FILE:${name}> --gtest_filter=-${vantu_node_filter})
    set_tests_properties(node_${name} PROPERTIES LABELS node TIMEOUT 600)
endfunction()

# vantu_libraries_only(<folder>): a folder's libraries without its suites, which need a canvas.
function(vantu_libraries_only folder)
    set(VANTU_BUILD_TESTS OFF)
    add_subdirectory(${folder})
endfunction()

add_subdirectory(failure)
add_subdirectory(support)
add_subdirectory(game)
vantu_libraries_only(platform)
add_subdirectory(assets)
vantu_libraries_only(render)
vantu_libraries_only(app)
add_subdirectory(web)
