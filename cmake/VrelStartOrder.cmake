# vrel_place_start_code(<target> <list>): the functions named in <list> (one mangled name a
# line, '#' lines are comments; tools/startup-order.py writes the lists) come first in the
# target's code, together. A start reads in the pages of the code it runs, and scattered among
# the rest of the code those pages were most of the code that was read in. A name the list
# lacks or no longer matches only costs a page more. Every function is compiled in a section of
# its own (the top-level -ffunction-sections); the link takes the linker's own default script
# for the kind of target with the listed sections at the head of .text (one .text, so that
# debuggers and profilers see the code as usual). Nothing is done without the list, with
# another compiler, under the sanitizers or with VREL_START_ORDER off.
option(VREL_START_ORDER "Place the code of the program's start first (the start-up order lists)" ON)

# The script GNU ld links with by default, for an executable ("pie") or a shared library
# ("shared"), as the compiler driver calls it.
function(vrel_default_link_script kind result)
    set(script "${CMAKE_BINARY_DIR}/vrel-default-${kind}.ld")
    if(NOT EXISTS "${script}")
        set(probe "${CMAKE_BINARY_DIR}/CMakeFiles/vrel-link-probe")
        file(WRITE "${probe}.c" "int main(void) { return 0; }\n")
        execute_process(COMMAND "${CMAKE_C_COMPILER}" -${kind} -fPIC -Wl,--verbose -o "${probe}.out"
                                "${probe}.c"
                        OUTPUT_VARIABLE output RESULT_VARIABLE failed ERROR_QUIET)
        string(REGEX MATCH "\n=+\n(.*)\n=+\n" found "${output}")
        if(failed OR NOT found)
            set(${result} "" PARENT_SCOPE)
            return()
        endif()
        file(WRITE "${script}" "${CMAKE_MATCH_1}\n")
    endif()
    set(${result} "${script}" PARENT_SCOPE)
endfunction()

function(vrel_place_start_code target list)
    if(NOT VREL_START_ORDER OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR VREL_SANITIZE
       OR NOT EXISTS "${list}")
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        vrel_default_link_script(pie default)
    else()
        vrel_default_link_script(shared default)
    endif()
    if(NOT default)
        return()
    endif()
    file(READ "${default}" text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list}")
    file(STRINGS "${list}" functions REGEX "^[^#]")
    list(TRANSFORM functions REPLACE "^(.+)$" "    *(.text.\\1 .text.startup.\\1)")
    list(JOIN functions "\n" sections)
    string(REGEX REPLACE "(\n  \\.text[ ]+:\n  {\n)" "\\1${sections}\n" placed "${text}")
    if(placed STREQUAL text)
        message(WARNING "The linker's default script has no .text to place ${target}'s start in")
        return()
    endif()
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}-startup-order.ld")
    file(WRITE "${script}.new" "${placed}")
    file(COPY_FILE "${script}.new" "${script}" ONLY_IF_DIFFERENT)
    target_link_options(${target} PRIVATE "LINKER:-T,${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()
