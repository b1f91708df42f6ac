/*
 * Compares the keys of RESOURCES, the table of data files built into the program, with a written
 * list, and checks the form of the stored values. The comparison runs both ways: a listed key that
 * the table lacks and a table key that the list lacks are each reported by name. Further tests
 * check that each value ends in a zero byte and that a few plausible keys are absent. The tests
 * only read the table, so they can run in any order. A data file that is added or removed needs a
 * matching change to the list and to the expected count.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "geometry/Resources.h"

// Linked against one program's own data map (not the test map, which adds
// fixtures): the program must carry exactly these files, no more and no fewer.

namespace {

// The full set of keys, each a relative path that must match the table character by character,
// including upper and lower case: "GetupFront.xml" and "GetUpSideLeft.xml" differ in the "u". The
// number after each group heading is the size of that group, and these numbers add up to 158, the
// figure used in the test below. When an entry is added, its heading and both uses of 158 have to
// change with it. The groups type0 and type2 hold the same eleven file names, while type4 has
// those and three more, the oKick20RightRPF8Ver2 files.
const std::vector<std::string> kExpectedKeys = {
    // formations (9)
    "formations/11PlayersF2GoalKick.conf",
    "formations/RoboCup2016_OurKickOff.conf",
    "formations/RoboCup2017_PlayOn.conf",
    "formations/RoboCup2018_OurGoalieKick.conf",
    "formations/RoboCup2018_OurKickIn.conf",
    "formations/RoboCup2018_TheirGoalieKick.conf",
    "formations/RoboCup2018_TheirKickIn.conf",
    "formations/RoboCup2018_TheirKickOff.conf",
    "formations/TheirKickInTest.conf",
    // movs/getup (5)
    "movs/getup/FallBack.xml",
    "movs/getup/FallFront.xml",
    "movs/getup/GetUpFromHockey.xml",
    "movs/getup/GetUpSideLeft.xml",
    "movs/getup/GetUpSideRight.xml",
    // movs/goalie (16)
    "movs/goalie/CatchLeft.xml",
    "movs/goalie/CatchRight.xml",
    "movs/goalie/FallToLeft.xml",
    "movs/goalie/FallToLeft2.xml",
    "movs/goalie/FallToRight.xml",
    "movs/goalie/FallToRight2.xml",
    "movs/goalie/GoalieHockey.xml",
    "movs/goalie/GoalieHockeyDefend.xml",
    "movs/goalie/GoalieHockeyGetUp.xml",
    "movs/goalie/GoalieHockeyGround.xml",
    "movs/goalie/GoalieHockeyLeft.xml",
    "movs/goalie/GoalieHockeyRight.xml",
    "movs/goalie/GoalieHockeyRotateLeft.xml",
    "movs/goalie/GoalieHockeyRotateRight.xml",
    "movs/goalie/GoalieHockeyStepLeft.xml",
    "movs/goalie/GoalieHockeyStepRight.xml",
    // movs/kick (19)
    "movs/kick/BackKick.xml",
    "movs/kick/ForwardKickKungFuLeft5.xml",
    "movs/kick/ForwardKickKungFuRight1.xml",
    "movs/kick/ForwardKickKungFuRight5.xml",
    "movs/kick/Kick2.xml",
    "movs/kick/Kick20LeftRPF.xml",
    "movs/kick/Kick20RightComplete.xml",
    "movs/kick/Kick7m.xml",
    "movs/kick/New5mKickRight2ZMP.xml",
    "movs/kick/New5mKickRightHighQMD.xml",
    "movs/kick/New5mKickRightHighQMD_mid.xml",
    "movs/kick/PrepKick20m.xml",
    "movs/kick/SideKick.xml",
    "movs/kick/SuperKickLeft64.xml",
    "movs/kick/SuperKickRight64.xml",
    "movs/kick/ThreeMeterKickLeft.xml",
    "movs/kick/ThreeMeterKickRight.xml",
    "movs/kick/UbberKickLeftQMD.xml",
    "movs/kick/UbberKickRightQMD.xml",
    // movs (3)
    "movs/matrices.txt",
    "movs/parametrosOmnikick.txt",
    "movs/zelmo_10m_kick_type2.xml",
    // movs/prepkick (26)
    "movs/prepkick/BackWalk.xml",
    "movs/prepkick/BackWalkF.xml",
    "movs/prepkick/BackWalkS.xml",
    "movs/prepkick/BackWalkVF.xml",
    "movs/prepkick/FrontWalk.xml",
    "movs/prepkick/FrontWalkF.xml",
    "movs/prepkick/FrontWalkS.xml",
    "movs/prepkick/FrontWalkVF.xml",
    "movs/prepkick/RotAroundLeft.xml",
    "movs/prepkick/RotAroundLeftF.xml",
    "movs/prepkick/RotAroundLeftS.xml",
    "movs/prepkick/RotAroundRight.xml",
    "movs/prepkick/RotAroundRightF.xml",
    "movs/prepkick/RotAroundRightS.xml",
    "movs/prepkick/RotateLeft.xml",
    "movs/prepkick/RotateLeftF.xml",
    "movs/prepkick/RotateLeftS.xml",
    "movs/prepkick/RotateRight.xml",
    "movs/prepkick/RotateRightF.xml",
    "movs/prepkick/RotateRightS.xml",
    "movs/prepkick/SideLeft.xml",
    "movs/prepkick/SideLeftF.xml",
    "movs/prepkick/SideLeftS.xml",
    "movs/prepkick/SideRight.xml",
    "movs/prepkick/SideRightF.xml",
    "movs/prepkick/SideRightS.xml",
    // movs/test (6)
    "movs/test/RotatePrepare.xml",
    "movs/test/TurnLeft.xml",
    "movs/test/TurnLeftF.xml",
    "movs/test/TurnRight.xml",
    "movs/test/TurnRightF.xml",
    "movs/test/Walk.xml",
    // movs/type0/getup (2)
    "movs/type0/getup/GetupFront.xml",
    "movs/type0/getup/SuperGetUpBack2.xml",
    // movs/type0/kick (9)
    "movs/type0/kick/fastKickContext.xml",
    "movs/type0/kick/fastKickContextDist.xml",
    "movs/type0/kick/fastKickContextDist3-8.xml",
    "movs/type0/kick/fastKickContextDist3-8_left.xml",
    "movs/type0/kick/fastKickContextDist_left.xml",
    "movs/type0/kick/fastKickContext_left.xml",
    "movs/type0/kick/fastKickRBF.xml",
    "movs/type0/kick/oKick20RightRPF.xml",
    "movs/type0/kick/superKick.xml",
    // movs/type2/getup (2)
    "movs/type2/getup/GetupFront.xml",
    "movs/type2/getup/SuperGetUpBack2.xml",
    // movs/type2/kick (9)
    "movs/type2/kick/fastKickContext.xml",
    "movs/type2/kick/fastKickContextDist.xml",
    "movs/type2/kick/fastKickContextDist3-8.xml",
    "movs/type2/kick/fastKickContextDist3-8_left.xml",
    "movs/type2/kick/fastKickContextDist_left.xml",
    "movs/type2/kick/fastKickContext_left.xml",
    "movs/type2/kick/fastKickRBF.xml",
    "movs/type2/kick/oKick20RightRPF.xml",
    "movs/type2/kick/superKick.xml",
    // movs/type4/getup (2)
    "movs/type4/getup/GetupFront.xml",
    "movs/type4/getup/SuperGetUpBack2.xml",
    // movs/type4/kick (12)
    "movs/type4/kick/fastKickContext.xml",
    "movs/type4/kick/fastKickContextDist.xml",
    "movs/type4/kick/fastKickContextDist3-8.xml",
    "movs/type4/kick/fastKickContextDist3-8_left.xml",
    "movs/type4/kick/fastKickContextDist_left.xml",
    "movs/type4/kick/fastKickContext_left.xml",
    "movs/type4/kick/fastKickRBF.xml",
    "movs/type4/kick/oKick20RightRPF.xml",
    "movs/type4/kick/oKick20RightRPF8Ver2.xml",
    "movs/type4/kick/oKick20RightRPF8Ver2_bias.txt",
    "movs/type4/kick/oKick20RightRPF8Ver2_weights.txt",
    "movs/type4/kick/superKick.xml",
    // movs/zero (14)
    "movs/zero/ZeroJoints.xml",
    "movs/zero/ZeroKick.xml",
    "movs/zero/ZeroKick2.xml",
    "movs/zero/ZeroOptPosition.xml",
    "movs/zero/ZeroPosition.xml",
    "movs/zero/ZeroPositionFast.xml",
    "movs/zero/ZeroTest.xml",
    "movs/zero/ZeroTurnPosition.xml",
    "movs/zero/ZeroWalkFastPosition.xml",
    "movs/zero/ZeroWalkForKick.xml",
    "movs/zero/ZeroWalkPosition.xml",
    "movs/zero/ZeroWalkSide.xml",
    "movs/zero/ZeroZMPWalk.xml",
    "movs/zero/ZeroZMPWalkFast.xml",
    // no directory (6)
    "nao0.xml",
    "nao1.xml",
    "nao2.xml",
    "nao3.xml",
    "nao4.xml",
    "strategy.conf.3D",
    // setplays/declaration (1)
    "setplays/declaration/passAndKick.xml",
    // setplays/definition (1)
    "setplays/definition/passAndKick.xml",
    // skills/OmniWalk (1)
    "skills/OmniWalk/matrices.txt",
    // skills/WalkEngine/config (1)
    "skills/WalkEngine/config/matrices19.txt",
    // skills/neuralEngine (14)
    "skills/neuralEngine/S_12h7c_.Sprint0.bin",
    "skills/neuralEngine/S_12h7e_.Sprint2.bin",
    "skills/neuralEngine/S_12h7j.Sprint4.bin",
    "skills/neuralEngine/T_12a2_.SprintStop2.bin",
    "skills/neuralEngine/T_12a4_.SprintStop0.bin",
    "skills/neuralEngine/W_3d3_.Run2.bin",
    "skills/neuralEngine/W_3d5_.Run0.bin",
    "skills/neuralEngine/W_3d6b.Run4.bin",
    "skills/neuralEngine/Y_6_.RunKick0.bin",
    "skills/neuralEngine/Y_8_.RunKick4.bin",
    "skills/neuralEngine/Y_9.RunKick2.bin",
    "skills/neuralEngine/Z_2.RunStop0.bin",
    "skills/neuralEngine/Z_4_.RunStop4.bin",
    "skills/neuralEngine/Z_5.RunStop2.bin",
};

// Gathers the differences in both directions first and reports them at the end, so one run shows
// the complete set of changes instead of stopping at the first.
TEST(DataMap, HoldsExactlyTheListedKeys) {
  // Fatal, because a list of the wrong length makes the comparison below meaningless; it catches
  // an entry that was dropped or added without updating the count.
  ASSERT_EQ(kExpectedKeys.size(), 158u);
  std::vector<std::string> missing;
  for (const std::string& key : kExpectedKeys) {
    // First direction: a file the program should carry but does not.
    if (RESOURCES.find(key) == RESOURCES.end()) missing.push_back(key);
  }
  // The set serves two purposes: it finds a key quickly in the second loop, and it drops repeats.
  // If one path were listed twice, it would hold 157 keys against the 158 in the list.
  const std::set<std::string> listed(kExpectedKeys.begin(), kExpectedKeys.end());
  EXPECT_EQ(listed.size(), kExpectedKeys.size()) << "the list repeats a key";
  std::vector<std::string> extra;
  for (const auto& entry : RESOURCES) {
    // Second direction: a file that was built in although nobody listed it. The values play no
    // part here, only the keys.
    if (listed.count(entry.first) == 0) extra.push_back(entry.first);
  }
  // ADD_FAILURE marks the test as failed without leaving it, so each key gets its own message.
  for (const std::string& key : missing) ADD_FAILURE() << "missing: " << key;
  for (const std::string& key : extra) ADD_FAILURE() << "not listed: " << key;
  // Pins the size of the table itself. With one file missing and nothing extra it would read 157,
  // next to the message that names the file.
  EXPECT_EQ(RESOURCES.size(), 158u);
}

// Each stored value is one byte longer than its contents, because a zero is added at the end and
// counted in size(). Code can then read a text file as a C string, but a reader of binary data has
// to use size() - 1 as the length.
TEST(DataMap, EveryValueEndsInTheAddedZero) {
  for (const auto& entry : RESOURCES) {
    // Two bytes are the least for a file with any contents: one of its own and the added zero. The
    // check is fatal because the next line indexes size() - 1, which would wrap round to a huge
    // number for an empty value.
    ASSERT_GE(entry.second.size(), 2u) << entry.first;
    // For contents of "ab" the size is 3 and the zero sits at index 2.
    EXPECT_EQ(entry.second.data()[entry.second.size() - 1], '\0') << entry.first;
  }
}

TEST(DataMap, AbsentByDesign) {
  // Each key looks like a neighbour in the list but must not exist: the Run networks are there for
  // 0, 2 and 4 but not for 1, the walk engine has matrices19 but not matrices22, and the movs
  // folders exist for types 0, 2 and 4 but not for 1 and 3. Code that builds such a path from a
  // type number has to cope with finding nothing.
  for (const char* key : {"skills/neuralEngine/W_3d2.Run1.bin", "skills/WalkEngine/config/matrices22.txt",
                          "movs/type1/getup/GetupFront.xml", "movs/type3/kick/superKick.xml"}) {
    // count only looks the key up, and the non-fatal check lets the remaining keys be tested too.
    EXPECT_EQ(RESOURCES.count(key), 0u) << key;
  }
}

}  // namespace
