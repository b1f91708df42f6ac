# Compiles data folders into one generated source that fills RESOURCES.
# Later folders override files of the same key in earlier ones.
set(EMBED_TOOL_SOURCE ${CMAKE_SOURCE_DIR}/tools/embed/embed.cpp)
if(NOT TARGET embed_tool)
  add_executable(embed_tool ${EMBED_TOOL_SOURCE})
endif()

function(add_resource_map name)
  set(all_files)
  set(args)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${dir}/*)
    # The folders' own notes are documentation, not data.
    list(FILTER files EXCLUDE REGEX "/README\\.md$")
    list(APPEND all_files ${files})
    list(APPEND args ${dir})
  endforeach()
  set(list_file ${CMAKE_BINARY_DIR}/${name}_files.txt)
  set(list_content "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
    list(FILTER files EXCLUDE REGEX "(^|/)README\\.md$")
    list(SORT files)
    foreach(f IN LISTS files)
      string(APPEND list_content "${dir}\t${f}\n")
    endforeach()
  endforeach()
  file(GENERATE OUTPUT ${list_file} CONTENT "${list_content}")
  set(out ${CMAKE_BINARY_DIR}/${name}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND embed_tool ${list_file} ${out}
    DEPENDS embed_tool ${all_files} ${list_file}
    COMMENT "Embedding data files into ${name}"
    VERBATIM)
  add_library(${name} OBJECT ${out})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
