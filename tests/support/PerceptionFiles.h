#ifndef TESTS_SUPPORT_PERCEPTIONFILES_H
#define TESTS_SUPPORT_PERCEPTIONFILES_H

#include <string>
#include <vector>

// Recorded server messages, one per line. Reads the file under
// tests/data/perceptions/ when it exists there, else from the samples folder.
// Throws std::runtime_error naming the paths when neither has it or it is empty.
std::vector<std::string> readPerceptionFile(const std::string& name);

// The message with "(unum N) (team left|right)" put at the front of its GS list.
std::string withUnumAndTeam(const std::string& message, int unum, const std::string& side);

#endif
