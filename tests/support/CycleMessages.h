#ifndef TESTS_SUPPORT_CYCLEMESSAGES_H
#define TESTS_SUPPORT_CYCLEMESSAGES_H

#include <map>
#include <string>

// Checks of the messages an agent sends once per cycle.

// Every top-level command is balanced and the message ends in "(syn)"; each
// joint command "(<letters><digits> value)" carries a finite number within
// the limit. On failure `why` names the fault.
bool wellFormedCycleMessage(const std::string& message, float limit, std::string* why);

// The joint commands of a message by effector name ("lle1" -> speed); a
// value that does not parse is NaN.
std::map<std::string, double> jointCommands(const std::string& message);

#endif
