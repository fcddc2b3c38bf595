# zevra_kernel_group(<generation> FLAGS <instruction-set flags...> SOURCES <files...>)
#
# Adds the kernels of one target generation to the library. Only these files are compiled with
# the generation's instruction sets; everything else stays baseline x86-64, so that the library
# loads and runs the portable code on any x86-64 processor.
function(zevra_kernel_group generation)
    cmake_parse_arguments(PARSE_ARGV 1 group "" "" "FLAGS;SOURCES")
    target_sources(zevra_objects PRIVATE ${group_SOURCES})
    set_source_files_properties(${group_SOURCES} TARGET_DIRECTORY zevra_objects
        PROPERTIES COMPILE_OPTIONS "${group_FLAGS}")
endfunction()
