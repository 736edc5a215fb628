# The tests of the conversion library: its classes through the object library, and the flat
# exports through the shared library loaded by name, as the program loads it.
vrel_add_test(converters_tests
    SOURCES
        tests/ConverterStringTest.cpp
        tests/StringSorterTest.cpp
        tests/DocumentInfoTest.cpp
        tests/HTMLGeneratorTest.cpp
        tests/HTMLStyleSheetTest.cpp
        tests/HTMLStyleManagerTest.cpp
        tests/HTMLOutputDeviceTest.cpp
        tests/OutputDevicesTest.cpp
        tests/ConvertersFactoryTest.cpp
        tests/DOCPropertiesTest.cpp
        tests/DOCConverterTest.cpp
        tests/DOCPieceTableTest.cpp
        tests/EntryPointsTest.cpp
        tests/WordFuzzCorpusTest.cpp
        tests/PPTConverterTest.cpp
        tests/PPTStylesTest.cpp
        tests/FormatConvertersTest.cpp
        tests/ReaderChildTest.cpp
        tests/XLSReaderTest.cpp
    LIBS DocFiltersCore platform_folders ${CMAKE_DL_LIBS})
add_dependencies(converters_tests DocFilters110)
# FreeXL reads the workbook fixtures beside the converter's own reader, for comparison: the
# tests and the readers' comparison in bench/ share that reading (converterstest/...).
pkg_check_modules(FREEXL_REFERENCE REQUIRED IMPORTED_TARGET freexl)
add_library(converters_testing INTERFACE)
target_include_directories(converters_testing INTERFACE "${PROJECT_SOURCE_DIR}/converters/testing/include")
# The conversion library is an object library: its users link it themselves.
target_link_libraries(converters_testing INTERFACE PkgConfig::FREEXL_REFERENCE)
target_link_libraries(converters_tests PRIVATE converters_testing)
target_compile_definitions(converters_tests PRIVATE
    "DOCFILTERS_LIBRARY=\"$<TARGET_FILE:DocFilters110>\""
    "DOCFILTERS_TESTDATA=\"${PROJECT_SOURCE_DIR}/testdata\""
    "DOCFILTERS_FUZZ_CORPUS=\"${PROJECT_SOURCE_DIR}/fuzz/corpus-word\""
    "DOCFILTERS_PPT_FUZZ_CORPUS=\"${PROJECT_SOURCE_DIR}/fuzz/corpus-powerpoint\""
    "DOCFILTERS_XLS_FUZZ_CORPUS=\"${PROJECT_SOURCE_DIR}/fuzz/corpus-xls\"")
target_link_libraries(converters_tests PRIVATE vrel_fuzz_harnesses VrelFile_testing)
