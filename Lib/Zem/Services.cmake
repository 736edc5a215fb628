# Settings over the registry and INI files, escapes, digests, compressed streams, logs and
# helpers.
find_package(ZLIB REQUIRED)
target_sources(Zem PRIVATE
    SplitString.cpp
    StringHelpers.cpp
    FileHelpers.cpp
    TempFilesClerk.cpp
    DateTimeHelpers.cpp
    DateTimeParser.cpp
    ZemTrace.cpp
    AppConfigProvider.cpp
    QuorLog.cpp
    RegistryPaths.cpp
    ErrorLog.cpp
    ComponentVars.cpp
    FileVersionInfo.cpp
    EscapeString.cpp
    Base64Encoder.cpp
    MD5.cpp
    ZlibStream.cpp
    SystemHelpers.cpp
    ZemRegistry.cpp
    ConfigStorage.cpp
    IniFile.cpp
    ModuleResource.cpp
    IniConfigStorage.cpp
    ConfigSection.cpp)
target_link_libraries(Zem PUBLIC platform_registry platform_folders platform_time platform_autostart platform_atomicfile platform_version ZLIB::ZLIB ${CMAKE_DL_LIBS})

target_sources(Zem_tests PRIVATE
    tests/EscapeStringTest.cpp
    tests/Base64EncoderTest.cpp
    tests/MD5Test.cpp
    tests/ZlibStreamTest.cpp
    tests/ZemRegistryTest.cpp
    tests/ConfigStorageTest.cpp
    tests/StringHelpersTest.cpp
    tests/ConfigSectionTest.cpp
    tests/FileHelpersTest.cpp
    tests/TempFilesClerkTest.cpp
    tests/QuorLogTest.cpp
    tests/DateTimeHelpersTest.cpp
    tests/RegistryPathsTest.cpp
    tests/ErrorLogTest.cpp
    tests/ComponentVarsTest.cpp
    tests/SystemHelpersTest.cpp
    tests/FileVersionInfoTest.cpp)
target_compile_definitions(Zem_tests PRIVATE
    ZEM_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/testdata/zem")
