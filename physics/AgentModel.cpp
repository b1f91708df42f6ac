/*
 * Builds a tree of body parts and joints from an XML robot model and, once per cycle, turns joint
 * angles into poses, a centre of mass and posture flags. initialize must run first: it fills the
 * maps that own the nodes and sizes the shared work queue, and until then the kinematic walks
 * return at once. Sensor setters then store angles, gyro rates and foot forces, which update
 * reads. Within update the poses come first, since the centre of mass is summed from them. A bad
 * model file ends the process instead of leaving a half-built tree.
 */
#include "physics/AgentModel.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "debug/StatusWindow.h"
#include "geometry/Matrix4D.h"
#include "geometry/SimulationCycle.h"
#include "geometry/Singleton.h"
#include "geometry/XMLNode.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

const float kMaxAngVel = 6.1395445f;

// The model file carries no joint speeds: the server's limit is the same for every joint except the ankles
// of robot type 2 (faster pitch, slower roll).
float maxAngVelOf(unsigned type, const std::string& perceptor) {
  if (type == 2) {
    if (perceptor == "llj5" || perceptor == "rlj5") return 8.80667f;
    if (perceptor == "llj6" || perceptor == "rlj6") return 3.47234f;
  }
  return kMaxAngVel;
}

// Reads the leading decimal number of a text the way strtod does, but always with
// a point as decimal separator whatever the locale: "-0,0175" reads as -0.
float leadingFloat(const std::string& text) {
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
  // hand.
  if (p < end && *p == '+') ++p;
  double v = 0;
  auto r = std::from_chars(p, end, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: keep the sign as strtod would.
    return std::strtod(p, nullptr) < 0 ? -HUGE_VALF : HUGE_VALF;
  }
  // Text that does not start with a number gives 0, and whatever follows the number is ignored:
  // "0.5abc" reads as 0.5.
  return r.ec == std::errc() ? static_cast<float>(v) : 0.0f;
}

// The integer counterpart: "12.7" reads as 12, while a value too large for int gives 0, as does
// text without a number.
int leadingInt(const std::string& text) {
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) ++p;
  if (p < end && *p == '+') ++p;
  int v = 0;
  auto r = std::from_chars(p, end, v, 10);
  return r.ec == std::errc() ? v : 0;
}

// External entities and DTDs are never fetched for a model file: all of it is in the document.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// Frees the parsed document when initialize returns. It must be declared before the node wrappers
// that point into the document, so that it is destroyed after them, and it must not be copied, or
// the document would be freed twice.
struct DocGuard {
  xmlDocPtr doc;
  ~DocGuard() {
    if (doc) xmlFreeDoc(doc);
  }
};

// Being noreturn, it lets callers use the checked value straight after the test, with no error
// path of their own.
[[noreturn]] void invalidFile(const std::string& key, const std::string& reason) {
  std::fprintf(stderr, "Invalid robot file (%s): %s\n", key.c_str(), reason.c_str());
  std::fflush(stderr);
  std::exit(1);
}

// Catches NaN only; an infinite value passes.
bool isBad(float v) { return std::isnan(v); }

// Keeps any other Side value from being used as an index into the two-element foot and toe arrays.
bool validSide(Types::Side side) { return side == Types::LEFT || side == Types::RIGHT; }

}  // namespace

// The maps and the queue start empty, so before initialize the id lookups return null and
// updatePosture and updateCOM do nothing.
AgentModel::AgentModel()
    : agentState(0),
      leaningFront(false),
      leaningBack(false),
      falling(false),
      backGroundDown(false),
      cGroundDown(false),
      leaningLeft(false),
      leaningRight(false),
      fallen(false),
      stable(false),
      robotType(0),
      totalMass(0),
      footTouch{false, false},
      footLastStrike{0, 0},
      toeTouch{false, false},
      toeLastStrike{0, 0} {}

AgentModel::~AgentModel() { clear(); }

// The two maps own the nodes; the child and joints pointers inside the tree only refer to them, so
// each node is deleted once, through its map. The names version is raised rather than reset, which
// lets a holder of old joint ids notice that they are stale.
void AgentModel::clear() {
  for (auto& j : m_joints) delete j.second;
  for (auto& p : m_bodyParts) delete p.second;
  m_joints.clear();
  m_bodyParts.clear();
  m_jointIdsByPerceptor.clear();
  ++m_jointNamesVersion;
  m_bodyPartIds.clear();
  m_queue.clear();
  totalMass = 0;
}

void AgentModel::initialize(const std::string& file, const unsigned int& type) {
  initialize(file, type, *agent::res);
}

void AgentModel::initialize(const std::string& file, const unsigned int& type, const ResourceMap& files) {
  robotType = type;
  auto found = files.find(file);
  if (found == files.end()) {
    std::fprintf(stderr, "Missing robot file (%s)!\n", file.c_str());
    std::fflush(stderr);
    std::exit(1);
  }
  const ResourceData& data = found->second;
  // The last byte of the entry is kept out of the parse. The test for an empty entry stops the
  // unsigned subtraction from wrapping round to a huge length.
  const std::size_t length = data.size() ? data.size() - 1 : 0;

  // libxml2 keeps one entity loader for the whole process, so the previous one is put back right
  // after the parse, before any check can leave.
  xmlExternalEntityLoader previousLoader = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(refuseExternalEntity);
  DocGuard guard{xmlReadMemory(data.data(), static_cast<int>(length), nullptr, nullptr,
                               XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)};
  xmlSetExternalEntityLoader(previousLoader);

  if (!guard.doc) invalidFile(file, "the document does not parse");
  xmlNodePtr rootNode = xmlDocGetRootElement(guard.doc);
  if (!rootNode) invalidFile(file, "the document has no root element");
  modelFile = file;
  XMLNode root(rootNode);
  if (root.getName() != "agentmodel") invalidFile(file, "the root element is not agentmodel");
  if (!root.hasAttribute("rsgfile")) invalidFile(file, "the root has no rsgfile attribute");

  // Mass is accumulated and ids restart from 0 below, so the old tree has to be gone by now.
  clear();
  rsgFile = root.getAttributeValue("rsgfile");

  std::vector<XMLNode> partNodes;
  root.findAllLocal("bodypart", partNodes);
  // Ids follow document order, and the walks take part 0 as the head and part 2 as the torso.
  // Reordering the bodypart elements in a model file would therefore change where they start.
  for (std::size_t i = 0; i < partNodes.size(); ++i) {
    std::string name = partNodes[i].getAttributeValue("name");
    float mass = leadingFloat(partNodes[i].getAttributeValue("mass"));
    BodyPart* part = new BodyPart(static_cast<int>(i), name, mass);
    // With a repeated name both parts are kept, but lookups by name find the later one.
    m_bodyPartIds[name] = static_cast<int>(i);
    totalMass += mass;
    m_bodyParts[static_cast<int>(i)] = part;
  }

  // For each part, the id of the joint it hangs from, or -1 while none has claimed it.
  std::vector<int> parentJointOf(partNodes.size(), -1);
  std::vector<XMLNode> jointNodes;
  root.findAllLocal("joint", jointNodes);
  for (std::size_t t = 0; t < jointNodes.size(); ++t) {
    XMLNode& node = jointNodes[t];
    const int id = static_cast<int>(t);
    std::string name = node.getAttributeValue("name");
    std::string perceptor = node.getAttributeValue("perceptor");
    Joint* joint = new Joint(id, name, perceptor, node.getAttributeValue("effector"),
                             leadingFloat(node.getAttributeValue("xaxis")),
                             leadingFloat(node.getAttributeValue("yaxis")),
                             leadingFloat(node.getAttributeValue("zaxis")), leadingFloat(node.getAttributeValue("min")),
                             leadingFloat(node.getAttributeValue("max")), maxAngVelOf(type, perceptor));
    m_joints[id] = joint;
    m_jointIdsByPerceptor[perceptor] = id;
    ++m_jointNamesVersion;

    std::vector<XMLNode> anchorNodes;
    node.findAllLocal("anchor", anchorNodes);
    // The order of the anchors gives the direction of the tree: the part named first carries the
    // joint, the part named second becomes its child. Further anchors are only stored. The index
    // attribute is separate from this order and is the key under which updatePosture looks up the
    // offsets, 0 on the carrying part and 1 on the child.
    for (std::size_t k = 0; k < anchorNodes.size(); ++k) {
      XMLNode& a = anchorNodes[k];
      std::string partName = a.getAttributeValue("part");
      auto p = m_bodyPartIds.find(partName);
      if (p == m_bodyPartIds.end())
        invalidFile(file, "joint " + name + " names the undeclared part '" + partName + "'");
      BodyPart* part = m_bodyParts[p->second];
      if (k == 0) {
        part->joints.push_back(joint);
      } else if (k == 1) {
        // A part under two joints would get two poses per walk, the later one overwriting the
        // earlier.
        if (parentJointOf[p->second] >= 0)
          invalidFile(file, "part " + partName + " is the child of more than one joint");
        parentJointOf[p->second] = id;
        joint->child = part;
      }
      // The file writes the two horizontal coordinates exchanged.
      joint->setAnchor(leadingInt(a.getAttributeValue("index")), partName,
                       Vector3f(leadingFloat(a.getAttributeValue("y")), leadingFloat(a.getAttributeValue("x")),
                                leadingFloat(a.getAttributeValue("z"))));
    }
  }

  // Every per-cycle walk starts at the head or the torso; a part reached twice from
  // either means a cycle, which would make those walks run forever.
  for (int start : {0, 2}) {
    if (!m_bodyParts.count(start)) continue;
    // Can be indexed by part id because ids run from 0 without gaps.
    std::vector<char> seen(m_bodyParts.size(), 0);
    std::vector<BodyPart*> work{m_bodyParts[start]};
    seen[start] = 1;
    while (!work.empty()) {
      BodyPart* part = work.back();
      work.pop_back();
      for (Joint* j : part->joints) {
        if (!j->child) continue;
        if (seen[j->child->id]) invalidFile(file, "the joints form a cycle through part " + j->child->name);
        seen[j->child->id] = 1;
        work.push_back(j->child);
      }
    }
  }

  // One slot for every part and joint plus a spare, enough for a walk that queues each node once.
  m_queue.assign(m_bodyParts.size() + m_joints.size() + 1, nullptr);
}

Joint* AgentModel::getJoint(int id) const {
  if (id < 0 || id >= static_cast<int>(m_joints.size())) return nullptr;
  auto it = m_joints.find(id);
  return it == m_joints.end() ? nullptr : it->second;
}

BodyPart* AgentModel::getBodyPart(int id) const {
  if (id < 0 || id >= static_cast<int>(m_bodyParts.size())) return nullptr;
  auto it = m_bodyParts.find(id);
  return it == m_bodyParts.end() ? nullptr : it->second;
}

// Counts only joints that carry a child part; a joint with a single anchor has none and is left
// out.
int AgentModel::getNumberOfActualJoints() const {
  int n = 0;
  for (int i = 0; i < getNumberOfJoints(); ++i) {
    Joint* j = getJoint(i);
    if (j && j->child) ++n;
  }
  return n;
}

int AgentModel::getHingeJointId(const std::string& perceptorName) const {
  auto it = m_jointIdsByPerceptor.find(perceptorName);
  return it == m_jointIdsByPerceptor.end() ? -1 : it->second;
}

int AgentModel::getBodyPartId(const std::string& partName) const {
  auto it = m_bodyPartIds.find(partName);
  return it == m_bodyPartIds.end() ? -1 : it->second;
}

// The index in the result is the joint id, so the order matches getJoint.
std::vector<float> AgentModel::saveCurrentPosture() const {
  std::vector<float> posture;
  posture.reserve(m_joints.size());
  for (int i = 0; i < getNumberOfJoints(); ++i) {
    Joint* j = getJoint(i);
    posture.push_back(j ? j->angle : 0.0f);
  }
  return posture;
}

// ---------------------------------------------------------------- sensors

void AgentModel::setHingeJointAngle(const std::string& perceptorName, float angle) {
  auto it = m_jointIdsByPerceptor.find(perceptorName);
  if (it == m_jointIdsByPerceptor.end()) return;
  setHingeJointAngle(it->second, angle);
}

void AgentModel::setHingeJointAngle(int id, float angle) {
  // With NDEBUG the assert disappears; an id out of range then gets null from getJoint and the
  // call has no effect.
  assert(id >= 0 && id < (int) m_joints.size());
  Joint* j = getJoint(id);
  if (j) j->setAngle(angle);
}

// Integrates the rate over one cycle, so it should be called once per cycle: a rate of 50 with a
// cycle of 0.02 s adds 1 to the sum. A NaN would stay in the sum for good, so the affected
// component restarts from 0 while the other axes keep their totals.
void AgentModel::setGyroRate(Vector3f rate) {
  gyroDegree += rate * kCycleSecondsFloat;
  gyroDegree = Vector3f(isBad(gyroDegree.getX()) ? 0.0f : gyroDegree.getX(),
                        isBad(gyroDegree.getY()) ? 0.0f : gyroDegree.getY(),
                        isBad(gyroDegree.getZ()) ? 0.0f : gyroDegree.getZ());
  gyroRate = Vector3f(isBad(rate.getX()) ? 0.0f : rate.getX(), isBad(rate.getY()) ? 0.0f : rate.getY(),
                      isBad(rate.getZ()) ? 0.0f : rate.getZ());
}

void AgentModel::setAccRate(Vector3f rate) { accRate = rate; }

void AgentModel::setFootForce(Types::Side side, Vector3f force) {
  if (validSide(side)) footForce[side] = force;
}

void AgentModel::setFootContact(Types::Side side, Vector3f contact) {
  if (validSide(side)) footContact[side] = contact;
}

void AgentModel::setToeForce(Types::Side side, const Vector3f& force) {
  if (validSide(side)) toeForce[side] = force;
}

void AgentModel::setToeContact(Types::Side side, const Vector3f& contact) {
  if (validSide(side)) toeContact[side] = contact;
}

// Only the change from no contact to contact records the strike time; continued contact leaves it
// as it was. Without touch, control reaches the end and clears force and contact point, so no
// stale pressure outlives the contact. The last strike time stays readable after the foot lifts.
void AgentModel::setFootTouch(Types::Side side, bool touch) {
  if (!validSide(side)) return;
  if (footTouch[side]) {
    footTouch[side] = touch;
    if (touch) return;
  } else if (touch) {
    footLastStrike[side] = Singleton<WorldState>::getInstance().clockTime;
    footTouch[side] = true;
    return;
  }
  footForce[side] = Vector3f(0, 0, 0);
  footContact[side] = Vector3f(0, 0, 0);
}

// Follows the same transitions as setFootTouch, on the toe's own fields.
void AgentModel::setToeTouch(Types::Side side, bool touch) {
  if (!validSide(side)) return;
  if (toeTouch[side]) {
    toeTouch[side] = touch;
    if (touch) return;
  } else if (touch) {
    toeLastStrike[side] = Singleton<WorldState>::getInstance().clockTime;
    toeTouch[side] = true;
    return;
  }
  toeForce[side] = Vector3f(0, 0, 0);
  toeContact[side] = Vector3f(0, 0, 0);
}

Vector3f AgentModel::getFootForce(Types::Side side) const {
  return validSide(side) ? footForce[side] : Vector3f(0, 0, 0);
}

Vector3f AgentModel::getFootContact(Types::Side side) const {
  return validSide(side) ? footContact[side] : Vector3f(0, 0, 0);
}

bool AgentModel::getFootTouch(Types::Side side) const { return validSide(side) && footTouch[side]; }

float AgentModel::getFootLastStrike(Types::Side side) const { return validSide(side) ? footLastStrike[side] : 0.0f; }

Vector3f AgentModel::getToeForce(Types::Side side) const {
  return validSide(side) ? toeForce[side] : Vector3f(0, 0, 0);
}

Vector3f AgentModel::getToeContact(Types::Side side) const {
  return validSide(side) ? toeContact[side] : Vector3f(0, 0, 0);
}

bool AgentModel::getToeTouch(Types::Side side) const { return validSide(side) && toeTouch[side]; }

float AgentModel::getToeLastStrike(Types::Side side) const { return validSide(side) ? toeLastStrike[side] : 0.0f; }

// ---------------------------------------------------------------- kinematics

Vector3f AgentModel::getRelPositionOfBodyPoint(BodyPart* part, Vector3f p) const {
  // A null part yields the frame origin, which getAbsPositionOfBodyPoint then converts like any
  // other point.
  if (!part) return Vector3f(0, 0, 0);
  return (part->pose * Matrix4D::translation(p.getX(), p.getY(), p.getZ())).toVector3f();
}

Vector3f AgentModel::getAbsPositionOfBodyPoint(BodyPart* part, Vector3f p) const {
  return Singleton<WorldState>::getInstance().relativeToAbsoluteCoordinates(getRelPositionOfBodyPoint(part, p));
}

void AgentModel::updateNodePositions(BodyObject* node) {
  node->relPosition = node->pose.toVector3f();
  Vector3f now = Singleton<WorldState>::getInstance().relativeToAbsoluteCoordinates(node->relPosition);
  // The velocity is a difference between cycles, so position must still hold the previous value
  // here and be overwritten only afterwards. A move of 0.01 in a 0.02 s cycle gives 0.5; a second
  // walk in the same cycle would compare the new position with itself and give about 0.
  node->velocity = (now - node->position) / kCycleSecondsFloat;
  node->position = now;
}

void AgentModel::updatePosture() {
  BodyPart* head = getBodyPart(0);
  if (!head || m_queue.empty()) return;
  // The head gets the identity pose, which makes every pose derived from it relative to the head.
  // It is set directly rather than through updateNodePositions, so its velocity is not touched
  // here.
  head->pose = Matrix4D();
  head->relPosition = head->pose.toVector3f();
  head->position = Singleton<WorldState>::getInstance().relativeToAbsoluteCoordinates(head->relPosition);

  // Each node enters the work list at most once (initialize rejects cycles), so
  // the list never outgrows the number of nodes.
  std::size_t front = 0, back = 0;
  m_queue[back++] = head;
  while (front < back) {
    BodyObject* node = m_queue[front++];
    // The queue mixes both node types and kind tells them apart: 0 is a body part, anything else
    // is treated as a joint. The casts below depend on it.
    if (node->kind == 0) {
      BodyPart* part = static_cast<BodyPart*>(node);
      for (Joint* j : part->joints) {
        // Without an anchor of index 0 the joint sits at the origin of its carrying part.
        auto a = j->anchors.find(0);
        Vector3f offset = a == j->anchors.end() ? Vector3f(0, 0, 0) : a->second.second;
        j->pose = part->pose * Matrix4D::translation(offset.getX(), offset.getY(), offset.getZ());
        updateNodePositions(j);
        if (back < m_queue.size()) m_queue[back++] = j;
      }
    } else {
      Joint* j = static_cast<Joint*>(node);
      BodyPart* child = j->child;
      if (!child) continue;
      auto a = j->anchors.find(1);
      Vector3f offset = a == j->anchors.end() ? Vector3f(0, 0, 0) : a->second.second;
      // Read from left to right: start at the joint, turn by its angle, then step back from the
      // child's anchor to the child's own origin. At angle 0, with unrotated axes, a joint at z =
      // -0.1 and a child anchor at z = 0.05 put the child at z = -0.15.
      child->pose = j->pose * Matrix4D::rotation(j->getAxis(), j->angle) *
                    Matrix4D::translation(-offset.getX(), -offset.getY(), -offset.getZ());
      updateNodePositions(child);
      if (back < m_queue.size()) m_queue[back++] = child;
    }
  }
}

void AgentModel::updateCOM() {
  BodyPart* torso = getBodyPart(2);
  // Reuses the queue of updatePosture, which is done with it by then, and needs the poses that
  // walk has just written.
  if (!torso || m_queue.empty()) return;
  Vector3f sum(0, 0, 0);
  std::size_t front = 0, back = 0;
  m_queue[back++] = torso;
  while (front < back) {
    // This walk queues parts only, stepping over the joints, so the cast needs no check of kind.
    BodyPart* part = static_cast<BodyPart*>(m_queue[front++]);
    sum += part->pose.toVector3f() * part->mass;
    for (Joint* j : part->joints)
      if (j->child && back < m_queue.size()) m_queue[back++] = j->child;
  }
  COM = sum / totalMass;
}

// ---------------------------------------------------------------- posture

void AgentModel::update() {
  updatePosture();
  updateCOM();

  WorldState& ws = Singleton<WorldState>::getInstance();
  // Read before classifyPosture, which in one build may rewrite the inclinations; the leaning
  // flags below still use these earlier values.
  const float g = ws.me ? ws.me->inclinationFront : 0.0f;
  const float h = ws.me ? ws.me->inclinationSide : 0.0f;
  StatusWindow& sw = Singleton<StatusWindow>::getInstance();
  // Shown ahead of the classification, agentState and cGroundDown are still those of the previous
  // call, while the two inclinations are current.
  sw.showVariable("agentState", static_cast<float>(agentState));
  sw.showVariable("cGroundDown", cGroundDown ? 1.0f : 0.0f);
  sw.showVariable("vertInclinFront", g);
  sw.showVariable("vertInclinSide", h);

  classifyPosture();

  // These thresholds are separate from the posture code and can hold together: g = 85 sets both
  // leaningFront and cGroundDown.
  leaningFront = g > 30;
  leaningBack = g < -30;
  backGroundDown = g < -80;
  cGroundDown = g > 80;
  leaningLeft = h < -50;
  leaningRight = h > 50;

  // Needs a nearly upright head, a slow gyro and load on both feet. If entry 10 is the cosine of
  // the tilt, 0.98 allows about 11 degrees. A lifted foot rules it out, because setFootTouch
  // zeroes the force when contact ends.
  stable = static_cast<double>(ws.headToField[10]) > 0.98 && gyroRate.length() < 1 && footForce[0].getZ() > 0 &&
           footForce[1].getZ() > 0;
}
