# -DUNITY_LIBRARIES=ON compiles the player's libraries as unity sources (several .cpp files per
# compiler run): scripts/test.sh builds its two trees that way, which roughly halves their compile
# time on a small machine; -DUNITY_TESTS=ON does the same for each test binary's sources
# (tests/CMakeLists.txt), which more than halves the normal build's time again. Tools stay one file
# per run. A library source whose file-local helper shares its name with another one's is compiled
# on its own, with every other holder of that name, so no batching can pair them; the compiled-in
# networks all use the same local names.
option(UNITY_LIBRARIES "Compile the player's libraries as unity sources" OFF)
if(UNITY_LIBRARIES)
  foreach(target IN LISTS AGENT_OBJECT_LIBS ITEMS team_variants team_play_mode_choice penalty_variants)
    if(TARGET ${target} AND NOT target MATCHES "^networks")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
  set_source_files_properties(
    # switchTo, flat, ownPosition, ground, toField, toLocal, ownOrientation, playMode, Row
    agent/TovAgentHKickChoice.cpp agent/TovAgentHMoving.cpp agent/TovAgentHOlderGears.cpp
    agent/TovAgentHOlderGoalie.cpp agent/TovAgentHOlderKickApproach.cpp agent/TovAgentHOlderKickPrep.cpp
    agent/TovAgentHOlderShooting.cpp agent/TovAgentHOlderWalks.cpp agent/TovAgentHPlayOnAndKickOff.cpp
    agent/TovAgentHRunning.cpp agent/TovAgentHSprinting.cpp agent/TovAgentHWalkKicks.cpp
    agent/omniMidLevelSkill.cpp agent/omniMidLevelSkillDribble.cpp
    # limit, world, kPolynomial, NetFiles, kSpeedLimit, kMatrixFile, clockTime, comHeightFor, flat
    skills/CalibrationBehavior.cpp skills/CalibrationBehaviorV2.cpp skills/IKPose.cpp skills/NeuralRun.cpp
    skills/NeuralSprint.cpp skills/NeuralSprintRot.cpp skills/OmniDirectionalKick.cpp
    skills/OmniWalkPrevCtrl.cpp skills/OmniWalkZMP.cpp skills/RunningZMP.cpp skills/SHMUKick.cpp
    skills/TFSWalk.cpp skills/TovGymCommons.cpp skills/Walk.cpp skills/fastKickOptSkill.cpp
    skills/goalieSave.cpp skills/kickToTarget.cpp skills/walkToKick.cpp
    strategy/StrategyCycle.cpp strategy/StrategyKickTargets.cpp
    world/LocalizerLines.cpp world/LocalizerLines3.cpp world/LocalizerV2.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()

option(UNITY_TESTS "Compile the test binaries' sources as unity sources" OFF)
set(UNITY_TEST_BATCH_SIZE 8 CACHE STRING "Test sources per unity source (0: a binary's all in one)")
