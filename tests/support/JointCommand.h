#ifndef TESTS_SUPPORT_JOINTCOMMAND_H
#define TESTS_SUPPORT_JOINTCOMMAND_H

#include <map>
#include <string>
#include <vector>

// One joint speed command of a cycle's message, by joint index.
struct JointCommand {
  int joint;
  float speed;

  // The "(<effector> <speed>)" commands of `text` in order, joints found by
  // effector name. A name not in `effectorIds` throws std::out_of_range, or
  // is passed over when `skipUnknown`.
  static std::vector<JointCommand> parseAll(const std::string& text, const std::map<std::string, int>& effectorIds,
                                            bool skipUnknown = false);
};

#endif
