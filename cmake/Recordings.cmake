# The recorded games under bench/recordings (made with tools/recorder), unpacked once into the
# build tree for the whole-cycle benchmark and the localiser replay test.
set(RECORDINGS_DIR ${CMAKE_BINARY_DIR}/recordings)
file(GLOB _recording_archives CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/recordings/*.tar.xz)
foreach(_archive IN LISTS _recording_archives)
  get_filename_component(_name ${_archive} NAME_WE)
  if(NOT EXISTS ${RECORDINGS_DIR}/${_name}.txt OR ${_archive} IS_NEWER_THAN ${RECORDINGS_DIR}/${_name}.txt)
    file(ARCHIVE_EXTRACT INPUT ${_archive} DESTINATION ${RECORDINGS_DIR})
    file(TOUCH ${RECORDINGS_DIR}/${_name}.txt)
  endif()
endforeach()
