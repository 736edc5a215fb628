# vrel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder, written to the tests/ folder of the build tree and
# registered with CTest test by test.
#
# Sanitizer options of every test: allocation failures return null (tests of huge requests),
# and allocations are not matched against their deallocation functions: each library sends its
# operator new and delete to the memory pool (malloc and free underneath), and a standard
# template instantiated in two libraries may allocate in one and free in the other, which is
# sound but would be reported as a mismatch.
set(VREL_TEST_SANITIZER_OPTIONS
    "ASAN_OPTIONS=allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
find_package(GTest REQUIRED)
include(GoogleTest)

function(vrel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VREL_TEST_OUTPUT_DIRECTORY}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        PROPERTIES ENVIRONMENT "TZ=UTC;LC_ALL=C;${VREL_TEST_SANITIZER_OPTIONS};${ARG_ENVIRONMENT}"
                   TIMEOUT 300)
endfunction()
