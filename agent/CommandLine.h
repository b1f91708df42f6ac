#ifndef AGENT_COMMANDLINE_H
#define AGENT_COMMANDLINE_H

#include <string>

#include "geometry/Vector3f.h"

// The player's command-line settings with their defaults.
class CommandLine {
 public:
  std::string teamName = "Tovarians";
  std::string host = "localhost";
  int port = 3100;
  int robotType = 0;
  int uniformNumber = 0;  // 0: none requested
  bool hasBeam = false;
  Vector3f beam;  // x, y, rotation
  bool showWindow = false;
  bool debugControls = false;
  bool optimize = false;
  std::string optHost = "localhost";
  std::string optType;
  std::string fileWord;
  std::string moveWord;
  // "-shootout": the server plays a penalty shoot-out (its PenaltyShootout rule), in which a keeper that leaves
  // its penalty area gives the other side a goal. The server does not tell its players.
  bool shootout = false;

  // Scans the words; "--high-level-optimize" and "-delta" take effect at once.
  // Returns -1 when the program goes on, else its exit status: 0 after
  // "-help", 2 after a command-line error (reported on stderr).
  int parse(int argc, const char* const* argv);

  // "nao<type>.xml".
  std::string modelFile() const;

  static bool validTeamName(const std::string& name);
};

#endif
