# cmake -DCHARSET=<file> -DLANGUAGE=<file> -DOUTPUT=<file.cpp> -P EmbedModels.cmake
# Writes the two model blocks as byte arrays.
function(embed variable file out)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" length)
    math(EXPR size "${length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
    set(${out} "extern const unsigned char ${variable}[] = {\n${bytes}\n};\nextern const std::size_t ${variable}Size = ${size};\n" PARENT_SCOPE)
endfunction()
embed(kCharsetModel "${CHARSET}" charsetText)
embed(kLanguageModel "${LANGUAGE}" languageText)
file(WRITE "${OUTPUT}" "// Generated from the model files; do not edit.\n#include \"ModelBlocks.h\"\nnamespace VrelDetectionImpl {\n${charsetText}${languageText}}\n")
