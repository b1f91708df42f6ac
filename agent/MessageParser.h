#ifndef AGENT_MESSAGEPARSER_H
#define AGENT_MESSAGEPARSER_H

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "agent/AgentMessage.h"
#include "agent/Sexp.h"
#include "agent/SexpParser.h"
#include "geometry/Vector3f.h"

class WorldState;
class AgentModel;

// Turns one perception message of the server into calls on the world state and the body
// model, runs the world update once and merges a team-mate's say message.
class MessageParser {
 public:
  MessageParser();
  // For tests: a world state other than the process-wide one.
  explicit MessageParser(WorldState& worldState);
  ~MessageParser();
  MessageParser(const MessageParser&) = delete;
  MessageParser& operator=(const MessageParser&) = delete;

  // False when the text is not a well-formed message; it is then ignored after the seen
  // lines are cleared.
  bool parseMessage(const std::string& message);

  void parseGameState(const Sexp* list);
  void parseGyro(const Sexp* list);
  void parseAcc(const Sexp* list);
  void parseHingeJoint(const Sexp* list);
  void parseFRP(const Sexp* list);
  void parseVision(const Sexp* list);
  void parseHear(const Sexp* list);

  void parseGoal(const Sexp* object);
  void parseFlag(const Sexp* object);
  void parseBall(const Sexp* object);
  void parsePlayer(const Sexp* object);
  void parseLine(const Sexp* object);

  // A "pol" list of three numbers as (distance, horizontal angle, vertical angle).
  static std::optional<Vector3f> parsePolarCoords(const Sexp* element);
  static std::optional<Vector3f> parseCartesianCoords(const Sexp* element);
  // Three numeric atoms starting at `first`.
  static std::optional<Vector3f> parseVector3f(const Sexp* first);
  // The float strtof reads from a NUL-terminated atom of `length` characters (0 for no number).
  static float readFloat(const char* text, std::size_t length);
  void parseTime(const Sexp* list);
  void parseMyOri(const Sexp* object);
  void parseMyPos(const Sexp* object);
  void parseBallPos(const Sexp* object);
  // Dispatches one top-level list by its name.
  void parseSexp(const Sexp* list);
  // One outside team's say texts can hold characters that break the list around them. From
  // 20 characters after the start of the first "(hear magma" up to the next ")" or the end,
  // at most 35 characters, everything but digits, blanks, "." and "-" becomes "A".
  static void scrubOutsideHear(std::string& text);

  // Messages that did not parse, and top-level lists of unknown names, since start.
  std::size_t rejectedMessages() const { return rejected; }
  std::size_t unknownLists() const { return unknownCount; }

  std::unique_ptr<AgentMessage> pendingMessage;
  bool heardSelf = false;
  bool receivedLFrp = false;
  bool receivedRFrp = false;
  bool receivedLFrp1 = false;
  bool receivedRFrp1 = false;

 private:
  WorldState& ws;
  AgentModel& model;
  SexpParser sexp;
  std::string scratch;  // reused text buffer for calls that take strings
  // The hinge joints come in the same order every cycle: the k-th one's name and id are kept, so
  // the id is looked up by name only when the name or the model's names change.
  struct HingeSlot {
    std::string name;
    int id = -1;
    unsigned version = 0;
    bool known = false;
  };
  HingeSlot hingeSlots[32];
  std::size_t hingeCount = 0;
  std::string scrubbed;  // reused copy of a message that needs scrubOutsideHear
  std::set<std::string, std::less<>> unknownNames;
  std::size_t rejected = 0;
  std::size_t unknownCount = 0;
};

#endif
