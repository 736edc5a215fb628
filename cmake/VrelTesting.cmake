# vrel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder, written to the tests/ folder of the build tree and
# registered with CTest test by test, each named "<executable>.<Suite>.<Test>" so that one
# folder's tests run alone with `ctest -R "^<executable>\\."`.
#
# Every test executable links vreltest_support (platform/vreltest): its sanitizer options and
# environment (TZ=UTC, LC_ALL=C); and vreltest_headers, the shared test helpers
# (platform/vreltest/include/vreltest: the temporary folder, the crash tests' sync hook).
find_package(GTest REQUIRED)
include(GoogleTest)

# A test that runs past its time is a hang. The kill-at-every-write tests of the index wait on
# thousands of disk syncs, which on a busy disk take minutes even in the optimised build (the
# shrink's took 275 s while other builds ran), and sanitized code runs several times slower.
set(VREL_TEST_TIMEOUT 900)
# The quick loop (`ctest -LE "crash|slow"`) is every test without a label: such a test has a
# third of that time. A test that takes minutes and lands without its label fails there, loudly,
# instead of slowing every quick loop unseen; the labels below give it the whole limit again.
math(EXPR VREL_QUICK_TEST_TIMEOUT "${VREL_TEST_TIMEOUT} / 3")

# The fuzz targets' harnesses (fuzz/*Harness.h: what a target does with one input), which the
# tests replay over the committed inputs. The fuzz build declares the same library.
add_library(vrel_fuzz_harnesses INTERFACE)
target_include_directories(vrel_fuzz_harnesses INTERFACE "${PROJECT_SOURCE_DIR}/fuzz")

function(vrel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vreltest_support vreltest_headers GTest::gtest GTest::gmock
                                          GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VREL_TEST_OUTPUT_DIRECTORY}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_PREFIX "${name}."
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        PROPERTIES TIMEOUT ${VREL_QUICK_TEST_TIMEOUT})
endfunction()

# vrel_label_tests(<executable> <label> <regex> [<label> <regex>...])
# Labels the discovered tests of one executable whose full names match a regular expression, so
# that the quick loop can leave out what takes long (`ctest -LE "crash|slow"`). CI runs them all.
# The tests are only known once CTest has listed them, so the labels are set by a script that
# CTest runs after the executable's discovery script.
function(vrel_label_tests name)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    set(body "")
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR last "${count} - 1")
    string(APPEND body "foreach(vrel_test IN LISTS ${name}_TESTS)\n    set(vrel_labels \"\")\n")
    foreach(i RANGE 0 ${last} 2)
        math(EXPR j "${i} + 1")
        list(GET pairs ${i} label)
        list(GET pairs ${j} regex)
        string(APPEND body "    if(vrel_test MATCHES [==[${regex}]==])\n"
                            "        list(APPEND vrel_labels ${label})\n    endif()\n")
    endforeach()
    string(APPEND body "    if(vrel_labels)\n"
                        "        set_tests_properties(\"\${vrel_test}\" PROPERTIES LABELS \"\${vrel_labels}\"\n"
                        "                             TIMEOUT ${VREL_TEST_TIMEOUT})\n"
                        "    endif()\nendforeach()\n")
    file(WRITE "${script}" "${body}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
