# Disk buffers, the byte-stream scanner, window buffers and the compound-document reader and
# writer.
target_sources(VrelFile170 PRIVATE
    src/BinaryStreamParser.cpp
    src/DiskBuffer.cpp
    src/ProgressBuffer.cpp
    src/PropertyStorage.cpp
    src/RootStorage.cpp
    src/Storage.cpp
    src/StorageWriter.cpp
    src/SubBinaryStreamBuf.cpp
    src/TempFile.cpp)
# Property values are the generic library's variants; code pages go through the charsets.
target_link_libraries(VrelFile170 PUBLIC Vrel170 VrelCharset170 PRIVATE platform_folders)
# The folder services (temporary files) stay inside: a program that finds them exported here
# would call this copy, and the texts it returns would be made by this library's memory pool
# and freed by the program's own allocator.
target_link_options(VrelFile170 PRIVATE "LINKER:--exclude-libs,libplatform_folders.a")

target_sources(VrelFile_tests PRIVATE
    tests/BinaryStreamParserTest.cpp
    tests/CraftedDocumentTest.cpp
    tests/DiskBufferTest.cpp
    tests/FuzzCorpusTest.cpp
    tests/ProgressBufferTest.cpp
    tests/PropertyStorageTest.cpp
    tests/RootStorageTest.cpp
    tests/StorageTest.cpp
    tests/StorageWriterTest.cpp
    tests/SubBinaryStreamBufTest.cpp)
target_link_libraries(VrelFile_tests PRIVATE platform_folders)
# The fuzz target's reading, replayed over its committed crashers.
target_link_libraries(VrelFile_tests PRIVATE vrel_fuzz_harnesses)
target_compile_definitions(VrelFile_tests PRIVATE
    "VREL_FUZZ_CORPUS=\"${CMAKE_CURRENT_LIST_DIR}/../../fuzz/corpus\"")
