# The builds through emscripten, with no X11, no SDL from the host, no packaging, no fuzzing and
# no benchmarks:
# - the page (the "web" preset): the libraries the game is made of and the page itself, and with
#   VANTU_BUILD_TESTS its tests in a headless Chromium;
# - with VANTU_WEB_UNIT_SUITES (the "web-node" preset), instead: the unit suites of the failures,
#   the rules, the pictures and the solver, run under node. The solver's run on threads, which in
#   wasm need shared memory, which a page gets only from a cross-origin isolated server: so the
#   suites are a build of their own, and the page needs nothing of the kind.
# - with VANTU_WEB_COACH_THREADS, instead: the coach's threaded solver alone, a build that the
#   page's build makes inside itself (web/coach/CMakeLists.txt), into the page's folder.
option(VANTU_WEB_UNIT_SUITES "Build the unit suites for node instead of the page" OFF)
option(VANTU_WEB_COACH_THREADS "Build the coach's threaded solver alone, for the page's folder" OFF)

# emscripten's own SDL 1.2 stands where the host's is found on the desktop: its headers are on the
# compiler's path and its library is linked in by the compiler, so the target carries nothing.
add_library(PkgConfig::SDL INTERFACE IMPORTED)

# Failures are C++ exceptions, and everything built here, GoogleTest too, must agree on how they
# are thrown; without either way a failure reaches the page as a bare number. The page uses the
# browser's own wasm exception handling, small and quick. With threads this emscripten (3.1.6)
# matches no catch to its type under it, so the suites, which run on threads, take emscripten's
# exceptions through JavaScript instead, and so does the coach's threaded solver.
if(VANTU_WEB_UNIT_SUITES OR VANTU_WEB_COACH_THREADS)
    set(vantu_exceptions -fexceptions)
else()
    set(vantu_exceptions -fwasm-exceptions)
endif()
add_compile_options(${vantu_exceptions})
add_link_options(${vantu_exceptions})

# node as the suites' runner, as the toolchain names it, with what emscripten's output needs of it.
set(vantu_node ${CMAKE_CROSSCOMPILING_EMULATOR})

# The proof's walk keeps some 63 KB on the stack for each move of the game it follows, so a
# thread may need 2.5 MB; emscripten gives its threads 2 MB unless told, the desktop gives 8 MB.
set(vantu_thread_stack -sDEFAULT_PTHREAD_STACK_SIZE=8388608)
if(VANTU_WEB_COACH_THREADS)
    add_compile_options(-pthread)
    add_link_options(-pthread ${vantu_thread_stack})
endif()
if(VANTU_WEB_UNIT_SUITES)
    add_compile_options(-pthread)
    # Enough workers started beforehand for the most threads a case asks for: under node a
    # thread's worker would otherwise start only once the case gave the event loop back.
    add_link_options(-pthread -sPTHREAD_POOL_SIZE=8 ${vantu_thread_stack})
endif()

if(VANTU_BUILD_TESTS)
    enable_testing()
endif()
if(VANTU_BUILD_TESTS AND VANTU_WEB_UNIT_SUITES)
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
# One memory case counts on a proof on four threads meeting its failing allocation; under node's
# workers the proof has each time ended first (0 of 3 tries failed), so it proves nothing there.
set(vantu_node_skipped
    SurfaceFileTest.*                  # SDL needs a page
    Failure.IoNamesStageFileAndCause   # glibc's wording of strerror(EIO)
    OutOfMemory.AProofWhoseThreadsFailEndsWithTheGameInHand)   # the proof ends before it fails
list(JOIN vantu_node_skipped ":" vantu_node_filter)

# vantu_add_test(<name> SOURCES <files...> LIBS <targets...> [PREFIX <prefix>]): as on the
# desktop, one GoogleTest program, here run whole under node as one CTest entry labelled "node",
# named with the same prefix as the desktop's cases, so that ctest -R selects a room here too.
function(vantu_add_test name)
    cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vantu_options GTest::gtest GTest::gtest_main)
    # The suites read and write the machine's own folders, as the desktop's do. A system call the
    # browser's C library lacks links as a stub that stops the suite if a case ever calls it.
    # A stack overrun stops the suite: left unchecked, it would write over the heap below the
    # stack and might be seen only much later, or never.
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
        -sERROR_ON_UNDEFINED_SYMBOLS=0 -sSTACK_OVERFLOW_CHECK=2)
    set(test_name "${ARG_PREFIX}node_${name}")
    add_test(NAME ${test_name}
        COMMAND ${vantu_node} $<TARGET_FILE:${name}> --gtest_filter=-${vantu_node_filter})
    set_tests_properties(${test_name} PROPERTIES LABELS node TIMEOUT 600)
endfunction()

# vantu_libraries_only(<folder>): a folder's libraries without its suites (the page's build).
function(vantu_libraries_only folder)
    set(VANTU_BUILD_TESTS OFF)
    add_subdirectory(${folder})
endfunction()

if(VANTU_WEB_COACH_THREADS)
    vantu_libraries_only(failure)
    vantu_libraries_only(game)
    vantu_libraries_only(solver)
    add_subdirectory(web/coach)
    return()
endif()

if(VANTU_WEB_UNIT_SUITES)
    add_subdirectory(failure)
    add_subdirectory(support)
    add_subdirectory(game)
    vantu_libraries_only(platform)
    add_subdirectory(assets)
    add_subdirectory(solver)
    # The proof on one thread and on many, timed under node for ./bench.sh --threads.
    add_subdirectory(bench/threads)
    return()
endif()

vantu_libraries_only(failure)
vantu_libraries_only(game)
vantu_libraries_only(platform)
vantu_libraries_only(assets)
vantu_libraries_only(render)
vantu_libraries_only(app)
vantu_libraries_only(solver)
add_subdirectory(web)
