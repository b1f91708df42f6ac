# -DUNITY_LIBRARIES=ON compiles the player's libraries as unity sources (several .cpp files per
# compiler run): scripts/test.sh builds its two trees that way, which roughly halves their compile
# time on a small machine; -DUNITY_TESTS=ON does the same for each test binary's sources
# (tests/CMakeLists.txt), which more than halves the normal build's time again. Tools stay one file
# per run. The file-local names (anonymous namespace, static) of a library's sources differ from each
# other's, so that any batching compiles and no call picks another source's overload; the compiled-in
# networks all use the same local names and stay one file per run.
option(UNITY_LIBRARIES "Compile the player's libraries as unity sources" OFF)
if(UNITY_LIBRARIES)
  foreach(target IN LISTS AGENT_OBJECT_LIBS ITEMS team_variants team_play_mode_choice penalty_variants)
    if(TARGET ${target} AND NOT target MATCHES "^networks")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
endif()

option(UNITY_TESTS "Compile the test binaries' sources as unity sources" OFF)
set(UNITY_TEST_BATCH_SIZE 8 CACHE STRING "Test sources per unity source (0: a binary's all in one)")
