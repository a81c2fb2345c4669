# The browser build (the wasm preset, through emcmake): the Qt-free libraries,
# the tests that check the engine's frames, and the web entry point.
#
# - Threads: the render thread and its row helpers run in Web Workers
#   (-pthread); a page needs cross-origin isolation for them.
# - Vectors: the whole build may use 128-bit WebAssembly vectors (-msimd128);
#   the escape kernel is written for them.
# - Memory: one fixed block, enough for the engine's largest picture and its
#   drawings' memory. A growing memory would slow every access from the
#   threads and make the page re-read its views of the memory.
# - GoogleTest is built from Debian's source package with the same flags.

set(KELVO_WASM_MEMORY 1073741824 CACHE STRING "The browser build's memory in bytes")
set(KELVO_WASM_THREADS 8 CACHE STRING "Workers made ready before main() runs")

add_compile_options(-pthread -msimd128)
add_link_options(-pthread -sINITIAL_MEMORY=${KELVO_WASM_MEMORY} -sPTHREAD_POOL_SIZE=${KELVO_WASM_THREADS})

# The test binaries run under node: main() on a worker of its own, so that the
# threads it starts and joins are made by a free main thread; the exit code is
# the tests' result; the host's files are the files.
set(KELVO_WASM_TEST_LINK_OPTIONS -sPROXY_TO_PTHREAD -sEXIT_RUNTIME=1 -sNODERAWFS=1)

# Only the tests that check what the browser shows are built for it: the frame
# digests and the export's frames, the render thread and the set renderer, the
# drawings and the engine's random generator.
set(KELVO_WASM_TESTS kelvo_core_test kelvo_parquet_test kelvo_render_test kelvo_export_logic_test
                     kelvo_web_test)

set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source, built for the browser build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# Its build names its targets GTest::gtest, GTest::gtest_main and GTest::gmock too.
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
