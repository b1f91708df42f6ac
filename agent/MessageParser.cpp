/*
 * Reads one perception message at a time into the world state and the body model. parseMessage
 * turns the text into a tree, parseSexp hands the top-level lists to their handlers in message
 * order, and the vision handler does the same for the objects it knows. The world update runs once
 * the whole tree is read, followed by the merge of a decoded team-mate message and the foot and
 * toe touch flags. The received flags, the hinge counter and the pending message belong to one
 * message and are reset before the tree is walked.
 */
#include "agent/MessageParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "agent/AgentComm.h"
#include "agent/ServerComm.h"
#include "geometry/Singleton.h"
#include "physics/AgentModel.h"
#include "physics/Types.h"
#include "world/WorldState.h"

namespace {

const char kOutsideHear[] = "(hear magma";

// Where "(hear magma" first starts, or npos. memmem skips ahead, where std::string::find stops
// at every one of a perception's many '(' to compare.
std::size_t findOutsideHear(const std::string& text) {
  // The array's size includes its terminating NUL, hence the minus one: 11 characters are searched
  // for.
  const void* at = memmem(text.data(), text.size(), kOutsideHear, sizeof kOutsideHear - 1);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : std::string::npos;
}

// Element n of a list (0 is its head), or null.
const Sexp* element(const Sexp* list, int n) {
  // Null, an atom and a list with too few elements all end in null, so callers need to test just
  // the result.
  if (!list || !list->isList()) return nullptr;
  const Sexp* e = list->child;
  for (int i = 0; e && i < n; ++i) e = e->next;
  return e;
}

// The atom's text must end in a NUL, because readFloat can fall back to strtof, which takes no
// length.
float toFloat(const Sexp* atom) { return MessageParser::readFloat(atom->text, atom->length); }

// `count` numeric atoms after the head of `list`; false when any is missing.
bool readNumbers(const Sexp* list, int count, float* out) {
  // Numbers before a missing one are already in out when this answers false, so out must not be
  // used then. Atoms beyond the count are ignored, and one such as "abc" is not refused but reads
  // as 0.
  if (!list) return false;
  const Sexp* e = element(list, 1);
  for (int i = 0; i < count; ++i, e = e->next) {
    if (!e || !e->isAtom()) return false;
    out[i] = toFloat(e);
  }
  return true;
}

// The atom after the head of the last sub-list `name`, or null.
const Sexp* lastValue(const Sexp* list, const char* name) {
  const Sexp* found = nullptr;
  for (const Sexp* e = list->child; e; e = e->next) {
    const char* n = e->name();
    if (!n || std::strcmp(n, name) != 0) continue;
    // Relies on a non-null name() meaning that e has a child. A later list without a value does
    // not displace an earlier value.
    const Sexp* v = e->child->next;
    if (v && v->isAtom()) found = v;
  }
  return found;
}

// The last sub-list `name` with `count` numbers, read into out.
bool lastNumbers(const Sexp* list, const char* name, int count, float* out) {
  bool found = false;
  for (const Sexp* e = list->child; e; e = e->next) {
    const char* n = e->name();
    if (n && std::strcmp(n, name) == 0 && readNumbers(e, count, out)) found = true;
  }
  return found;
}

// Whether the whole atom reads as a number.
bool isNumber(const Sexp* atom) {
  // An empty atom needs its own test: strtod would consume nothing, leave end at text, and the
  // comparison below would call it a number.
  if (!atom->isAtom() || atom->length == 0) return false;
  char* end = nullptr;
  std::strtod(atom->text, &end);
  return end == atom->text + atom->length;
}

// For kind 'G' this accepts G1L, G1R, G2L and G2R. The tests stop at the first mismatch, so a
// shorter name ends at its NUL before later characters are read.
bool isLandmark(const char* n, char kind) {
  return n[0] == kind && (n[1] == '1' || n[1] == '2') && (n[2] == 'L' || n[2] == 'R') && n[3] == '\0';
}

// The last "pol" sub-list of an object: its value, or nothing when absent or malformed.
std::optional<Vector3f> lastPolar(const Sexp* object) {
  return MessageParser::parsePolarCoords(object->findLast("pol"));
}

}  // namespace

// The server writes plain decimals ("-12.34"). With at most 2^24 as digits and 10^k, k <= 10, both
// floats are exact and one division rounds once, so the quotient is the correctly rounded value
// strtof gives; anything else (exponents, long mantissas, inf, blanks) goes to strtof itself.
float MessageParser::readFloat(const char* text, std::size_t length) {
  static const float kPow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const char* p = text;
  const char* const end = text + length;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  std::uint32_t mantissa = 0;
  // fraction is -1 until the point is seen, then counts the digits after it. "-12.34" ends with
  // mantissa 1234 and fraction 2, so 1234 / 100 gives 12.34, which is then negated.
  int fraction = -1, digits = 0;
  for (; p < end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
      // Tested after each digit, so the multiplication cannot overflow: 2^24 * 10 + 9 still fits
      // in 32 bits.
      if (mantissa > (1u << 24)) return std::strtof(text, nullptr);
      ++digits;
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      return std::strtof(text, nullptr);
    }
  }
  // A lone sign or point has no digits. Zeros after the point keep the mantissa small while
  // fraction grows, so the end of the table needs its own test.
  if (digits == 0 || fraction > 10) return std::strtof(text, nullptr);
  const float v = static_cast<float>(mantissa) / kPow10[fraction < 0 ? 0 : fraction];
  return negative ? -v : v;
}

MessageParser::MessageParser() : MessageParser(Singleton<WorldState>::getInstance()) {}

MessageParser::MessageParser(WorldState& worldState)
    : ws(worldState), model(Singleton<AgentModel>::getInstance()) {
  sexp.reserve(ServerComm::kMaxTextLength);
}

MessageParser::~MessageParser() {}

bool MessageParser::parseMessage(const std::string& message) {
  const std::string* text = &message;
  // The message is const, so one with the outside hear list is copied before it is changed; others
  // are parsed in place.
  if (findOutsideHear(message) != std::string::npos) {
    scrubbed.assign(message);  // reuses its capacity
    scrubOutsideHear(scrubbed);
    text = &scrubbed;
  }

  ws.clearRelativeLine();

  const Sexp* root = sexp.parse(*text);
  if (!root) {
    if (rejected++ == 0)
      std::fprintf(stderr, "Perception ignored: %s (later ones are only counted)\n",
                   SexpParser::errorText(sexp.error()));
    return false;
  }

  // A foot or toe without an FRP list in this message must count as not touching, so the last
  // message's flags may not survive.
  receivedLFrp = receivedRFrp = receivedLFrp1 = receivedRFrp1 = false;
  ws.resetSeenFlags();
  pendingMessage.reset();
  heardSelf = false;
  // Restarts the slot index, so that the k-th HJ list of this message meets the k-th slot.
  hingeCount = 0;

  // Order matters: parseVision stamps its data with the clock time parseTime has stored, so the
  // time list must precede See for the stamp to be current.
  for (const Sexp* e = root->child; e; e = e->next) parseSexp(e);

  ws.update();

  // Merged after ws.update(), so the team-mate's data meets the updated state. It is the last
  // message of this cycle that decoded.
  if (pendingMessage) {
    ws.updateWorldStateWithComm(pendingMessage.get());
    pendingMessage.reset();
  }

  // Touch means that a list arrived, whatever its force: an FRP list with zero force still sets
  // it.
  model.setFootTouch(Types::LEFT, receivedLFrp);
  model.setFootTouch(Types::RIGHT, receivedRFrp);
  model.setToeTouch(Types::LEFT, receivedLFrp1);
  model.setToeTouch(Types::RIGHT, receivedRFrp1);
  return true;
}

void MessageParser::scrubOutsideHear(std::string& text) {
  const std::size_t at = findOutsideHear(text);
  if (at == std::string::npos) return;
  // A hear list that closes before the scrubbed stretch starts would have the lists after it
  // rewritten; it is left alone, as is everything after it.
  const std::size_t close = text.find(')', at);
  // Counted from the opening bracket, a ')' at 19 returns here, while one at 30 has characters 20
  // to 29 rewritten. A '(' in that stretch becomes 'A' too, so it cannot open a list.
  if (close != std::string::npos && close < at + 20) return;
  const std::size_t end = std::min(text.size(), at + 55);
  for (std::size_t i = at + 20; i < end; ++i) {
    const char c = text[i];
    if (c == ')') break;
    if ((c < '0' || c > '9') && c != ' ' && c != '.' && c != '-') text[i] = 'A';
  }
}

void MessageParser::parseSexp(const Sexp* list) {
  const char* n = list->name();
  if (!n) return;
  if (std::strcmp(n, "time") == 0)
    parseTime(list);
  else if (std::strcmp(n, "GS") == 0)
    parseGameState(list);
  else if (std::strcmp(n, "GYR") == 0)
    parseGyro(list);
  else if (std::strcmp(n, "ACC") == 0)
    parseAcc(list);
  else if (std::strcmp(n, "HJ") == 0)
    parseHingeJoint(list);
  else if (std::strcmp(n, "FRP") == 0)
    parseFRP(list);
  else if (std::strcmp(n, "See") == 0)
    parseVision(list);
  else if (std::strcmp(n, "hear") == 0)
    parseHear(list);
  else {
    ++unknownCount;
    // A name is printed the first time it turns up, while the counter takes in every occurrence.
    if (unknownNames.find(n) == unknownNames.end()) {
      unknownNames.insert(n);
      std::fprintf(stderr, "EVAL: Unknown = %s\n", n);
    }
  }
}

void MessageParser::parseTime(const Sexp* list) {
  // A time list without a now value sets the clock to 0 instead of keeping the old time.
  const Sexp* now = lastValue(list, "now");
  ws.setClockTime(now ? toFloat(now) : 0.0f);
}

void MessageParser::parseGameState(const Sexp* list) {
  // Starts after the head. Fields are applied as they come, and one whose value is not an atom is
  // skipped.
  for (const Sexp* e = list->child->next; e; e = e->next) {
    const char* n = e->name();
    if (!n) continue;
    const Sexp* v = e->child->next;
    if (!v || !v->isAtom()) continue;
    if (std::strcmp(n, "t") == 0) {
      ws.setGameTime(toFloat(v));
    } else if (std::strcmp(n, "bp") == 0) {
      float p[3];
      if (readNumbers(e, 3, p)) ws.setTrueBallPos(p[0], p[1], p[2]);
    } else if (std::strcmp(n, "pm") == 0) {
      scratch.assign(v->text, v->length);
      ws.setPlaymode(scratch);
    } else if (std::strcmp(n, "unum") == 0) {
      ws.setUnum(static_cast<int>(std::strtol(v->text, nullptr, 10)));
    } else if (std::strcmp(n, "team") == 0) {
      scratch.assign(v->text, v->length);
      ws.setSide(scratch);
    }
  }
}

void MessageParser::parseGyro(const Sexp* list) {
  float r[3] = {0, 0, 0};
  // A failed read may have filled part of r, so r is cleared again: a missing or broken rate
  // reaches the model as zero.
  if (!lastNumbers(list, "rt", 3, r)) r[0] = r[1] = r[2] = 0;
  model.setGyroRate(Vector3f(r[0], r[1], r[2]));
}

void MessageParser::parseAcc(const Sexp* list) {
  float a[3];
  // Without three numbers the model keeps its previous acceleration, unlike the gyro rate, which
  // falls back to zero.
  if (lastNumbers(list, "a", 3, a)) model.setAccRate(Vector3f(a[0], a[1], a[2]));
}

void MessageParser::parseHingeJoint(const Sexp* list) {
  const Sexp* name = lastValue(list, "n");
  const Sexp* angle = lastValue(list, "ax");
  const char* text = name ? name->text : "";
  const std::size_t length = name ? name->length : 0;
  const float value = angle ? toFloat(angle) : 0.0f;
  if (hingeCount < sizeof hingeSlots / sizeof hingeSlots[0]) {
    HingeSlot& slot = hingeSlots[hingeCount++];
    // The id is looked up on first use, after a change of the model's joint names, or when another
    // name turns up at this position. A changed order of joints therefore costs lookups but does
    // not set the wrong joint.
    if (!slot.known || slot.version != model.jointNamesVersion() || slot.name.size() != length ||
        std::memcmp(slot.name.data(), text, length) != 0) {
      slot.name.assign(text, length);
      slot.id = model.getHingeJointId(slot.name);
      slot.version = model.jointNamesVersion();
      slot.known = true;
    }
    // A negative id is cached like the others, so such a name is skipped without a new lookup each
    // cycle.
    if (slot.id >= 0) model.setHingeJointAngle(slot.id, value);
    return;
  }
  // Lists beyond the last slot go by name every time.
  scratch.assign(text, length);
  model.setHingeJointAngle(scratch, value);
}

void MessageParser::parseFRP(const Sexp* list) {
  const Sexp* name = lastValue(list, "n");
  float c[3] = {0, 0, 0}, f[3] = {0, 0, 0};
  // Point and force fall back to zero separately, and the list still counts as received. It is
  // dropped when its name is missing or none of the four below.
  if (!lastNumbers(list, "c", 3, c)) c[0] = c[1] = c[2] = 0;
  if (!lastNumbers(list, "f", 3, f)) f[0] = f[1] = f[2] = 0;
  if (!name) return;
  const Vector3f point(c[0], c[1], c[2]), force(f[0], f[1], f[2]);
  if (name->isAtom("lf")) {
    model.setFootForce(Types::LEFT, force);
    model.setFootContact(Types::LEFT, point);
    receivedLFrp = true;
  } else if (name->isAtom("rf")) {
    model.setFootForce(Types::RIGHT, force);
    model.setFootContact(Types::RIGHT, point);
    receivedRFrp = true;
  } else if (name->isAtom("lf1")) {
    model.setToeForce(Types::LEFT, force);
    model.setToeContact(Types::LEFT, point);
    receivedLFrp1 = true;
  } else if (name->isAtom("rf1")) {
    model.setToeForce(Types::RIGHT, force);
    model.setToeContact(Types::RIGHT, point);
    receivedRFrp1 = true;
  }
}

void MessageParser::parseVision(const Sexp* list) {
  ws.setLastVisionCTime(ws.gameState->clockTime);
  for (const Sexp* o = list->child->next; o; o = o->next) {
    const char* n = o->name();
    if (!n) continue;
    if (isLandmark(n, 'G'))
      parseGoal(o);
    else if (isLandmark(n, 'F'))
      parseFlag(o);
    else if (std::strcmp(n, "B") == 0)
      parseBall(o);
    else if (std::strcmp(n, "P") == 0)
      parsePlayer(o);
    else if (std::strcmp(n, "L") == 0)
      parseLine(o);
    else if (std::strcmp(n, "mypos") == 0)
      parseMyPos(o);
    else if (std::strcmp(n, "ballpos") == 0)
      parseBallPos(o);
    else if (std::strcmp(n, "myorien") == 0)
      parseMyOri(o);
  }
}

void MessageParser::parseGoal(const Sexp* object) {
  const std::optional<Vector3f> p = lastPolar(object);
  // A missing or malformed pol list leaves the earlier position in place; flags and the ball are
  // handled alike.
  if (p) ws.setGoalRelativePosition(object->name(), p->x, p->y, p->z);
}

void MessageParser::parseFlag(const Sexp* object) {
  const std::optional<Vector3f> p = lastPolar(object);
  if (p) ws.setFlagRelativePosition(object->name(), p->x, p->y, p->z);
}

void MessageParser::parseBall(const Sexp* object) {
  const std::optional<Vector3f> p = lastPolar(object);
  if (p) ws.setBallRelativePosition(p->x, p->y, p->z);
}

void MessageParser::parsePlayer(const Sexp* object) {
  static const char* const partNames[5] = {"head", "lfoot", "rfoot", "llowerarm", "rlowerarm"};
  const Sexp* team = lastValue(object, "team");
  const Sexp* id = lastValue(object, "id");
  // A missing id becomes 0, which the range test below refuses.
  const int number = id ? static_cast<int>(std::strtol(id->text, nullptr, 10)) : 0;
  // A side has at most 11 players; anything else would grow the player maps.
  if (number < 1 || number > 11) return;

  Vector3f values[5];
  // A null entry marks a part that was not read. The others point into the local values array, so
  // they are valid only until this method returns.
  Vector3f* parts[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  for (int k = 0; k < 5; ++k) {
    const Sexp* part = object->findLast(partNames[k]);
    if (!part) continue;
    // The polar list must directly follow the part's head, as in (head (pol 5 10 2)); otherwise
    // the part stays null.
    const std::optional<Vector3f> p = parsePolarCoords(part->child->next);
    if (!p) continue;
    values[k] = *p;
    parts[k] = &values[k];
  }

  if (team)
    scratch.assign(team->text, team->length);
  else
    scratch.clear();
  if (scratch == ws.teamName) {
    ws.setPlayerData(number, 0, parts);
    return;
  }
  ws.setOpponentName(scratch);
  std::map<int, int>::iterator it = ws.opponentNumbers.find(number);
  // Opponents are numbered in the order they are first seen: if 7 comes first and 3 next, they are
  // stored as 1 and 2. The size is taken before the insertion, hence the plus one.
  if (it == ws.opponentNumbers.end())
    it = ws.opponentNumbers.emplace(number, static_cast<int>(ws.opponentNumbers.size()) + 1).first;
  ws.setPlayerData(it->second, 1, parts);
}

void MessageParser::parseLine(const Sexp* object) {
  std::optional<Vector3f> start, end;
  int k = 0;
  // k counts malformed entries too, so an end point is not taken for a broken start. Even
  // positions are starts and odd ones ends; with more than two, the last readable one of each kind
  // wins.
  for (const Sexp* e = object->child->next; e; e = e->next, ++k) {
    const std::optional<Vector3f> p = parsePolarCoords(e);
    if (!p) continue;
    if (k % 2 == 0)
      start = p;
    else
      end = p;
  }
  if (start && end) ws.setRelativeLine(start->x, start->y, start->z, end->x, end->y, end->z);
}

void MessageParser::parseMyPos(const Sexp* object) {
  float p[3];
  if (readNumbers(object, 3, p)) ws.setMyPosFromMessage(p[0], p[1], p[2]);
}

void MessageParser::parseBallPos(const Sexp* object) {
  float p[3];
  if (readNumbers(object, 3, p)) ws.setBallPosFromMessage(p[0], p[1], p[2]);
}

void MessageParser::parseMyOri(const Sexp* object) {
  float o;
  if (readNumbers(object, 1, &o)) ws.setMyOriFromMessage(o);
}

void MessageParser::parseHear(const Sexp* list) {
  const Sexp* first = element(list, 1);
  if (!first || !first->isAtom()) return;
  const Sexp* team = nullptr;
  const Sexp* time = first;
  // The team is optional: (hear X 12.3 -45 text) has one, (hear 12.3 self text) does not. A first
  // atom that is not wholly numeric is the team, and the time follows it.
  if (!isNumber(first)) {
    team = first;
    time = first->next;
  }
  if (!time) return;
  const Sexp* direction = time->next;
  if (!direction || !direction->isAtom()) return;
  const Sexp* text = direction->next;
  if (!text || !text->isAtom()) return;

  // Tested before the team, so our own message is noticed with or without a team name.
  if (direction->isAtom("self")) {
    heardSelf = true;
    return;
  }
  // An absent team name never matches our own.
  if (!team || ws.teamName.compare(0, std::string::npos, team->text, team->length) != 0) return;
  scratch.assign(text->text, text->length);
  AgentMessage* m = Singleton<AgentComm>::getInstance().decode(scratch);
  // pendingMessage takes ownership. A later team-mate message replaces an earlier one, but a text
  // that decodes to null leaves the earlier one standing.
  if (m) pendingMessage.reset(m);
}

std::optional<Vector3f> MessageParser::parsePolarCoords(const Sexp* element) {
  if (!element || !element->name() || std::strcmp(element->name(), "pol") != 0) return std::nullopt;
  float v[3];
  if (!readNumbers(element, 3, v)) return std::nullopt;
  return Vector3f(v[0], v[1], v[2]);
}

// Takes the same pol list and returns its numbers as they stand, without conversion.
std::optional<Vector3f> MessageParser::parseCartesianCoords(const Sexp* element) {
  return parsePolarCoords(element);
}

// For numbers standing bare in a list: first is the first number itself, not the list around it.
// Atoms after the third are ignored.
std::optional<Vector3f> MessageParser::parseVector3f(const Sexp* first) {
  float v[3];
  const Sexp* e = first;
  for (int i = 0; i < 3; ++i, e = e->next) {
    if (!e || !e->isAtom()) return std::nullopt;
    v[i] = toFloat(e);
  }
  return Vector3f(v[0], v[1], v[2]);
}
