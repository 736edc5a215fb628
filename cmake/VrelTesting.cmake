# vrel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder, written to the tests/ folder of the build tree and
# registered with CTest test by test, each named "<executable>.<Suite>.<Test>" so that one
# folder's tests run alone with `ctest -R "^<executable>\\."`.
#
# Every test executable links vrel_test_support (platform/testing): its sanitizer options and
# environment (TZ=UTC, LC_ALL=C).
find_package(GTest REQUIRED)
include(GoogleTest)

# A test that runs past its time is a hang. The kill-at-every-write tests of the index wait on
# thousands of disk syncs, which on a busy disk take minutes even in the optimised build (the
# shrink's took 275 s while other builds ran), and sanitized code runs several times slower.
set(VREL_TEST_TIMEOUT 900)

function(vrel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vrel_test_support GTest::gtest GTest::gmock
                                          GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VREL_TEST_OUTPUT_DIRECTORY}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_PREFIX "${name}."
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        PROPERTIES TIMEOUT ${VREL_TEST_TIMEOUT})
endfunction()
