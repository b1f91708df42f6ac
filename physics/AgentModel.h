#ifndef PHYSICS_AGENTMODEL_H
#define PHYSICS_AGENTMODEL_H

#include <map>
#include <string>
#include <vector>

#include "geometry/Resources.h"
#include "geometry/Vector3f.h"
#include "physics/BodyObject.h"
#include "physics/BodyPart.h"
#include "physics/Joint.h"
#include "physics/Types.h"

// The robot's own body: the tree of body parts and hinge joints read from a robot
// model file, the inertial and pressure sensors, forward kinematics, centre of
// mass and posture classification. One per process (Singleton<AgentModel>).
class AgentModel {
 public:
  // Posture codes of agentState; 1 is set by the decision layer.
  enum Posture : unsigned int {
    UPRIGHT = 0,
    GETTING_UP = 1,
    FALLING_FORWARD = 2,
    FALLING_BACKWARD = 3,
    FALLING_LEFT = 4,
    FALLING_RIGHT = 5,
    LYING_ON_BACK = 6,
    LYING_ON_FRONT = 7,
    LYING_ON_LEFT = 8,
    LYING_ON_RIGHT = 9
  };
  unsigned int agentState;  // a Posture
  bool leaningFront, leaningBack, falling, backGroundDown, cGroundDown, leaningLeft, leaningRight, fallen, stable;

  std::string modelFile;
  unsigned int robotType;
  std::string rsgFile;

  std::map<int, Joint*> m_joints;
  std::map<int, BodyPart*> m_bodyParts;
  std::map<std::string, int> m_jointIdsByPerceptor;
  unsigned m_jointNamesVersion = 0;
  std::map<std::string, int> m_bodyPartIds;
  float totalMass;

  Vector3f gyroDegree, gyroRate, accRate;
  Vector3f footForce[2], footContact[2];
  bool footTouch[2];
  float footLastStrike[2];
  Vector3f toeForce[2], toeContact[2];
  bool toeTouch[2];
  float toeLastStrike[2];

  Vector3f COM;  // centre of mass in the head frame

  AgentModel();
  ~AgentModel();
  AgentModel(const AgentModel&) = delete;
  AgentModel& operator=(const AgentModel&) = delete;

  // Reads the robot model file `file` from the embedded data map and builds the
  // body tree. A missing file or a broken document ends the process (status 1).
  // May be called again; the previous tree is discarded first.
  void initialize(const std::string& file, const unsigned int& type);
  // The same, reading the file from the given map.
  void initialize(const std::string& file, const unsigned int& type, const ResourceMap& files);

  Joint* getJoint(int id) const;
  BodyPart* getBodyPart(int id) const;
  int getNumberOfJoints() const { return static_cast<int>(m_joints.size()); }
  int getNumberOfActualJoints() const;
  int getNumberOfBodyParts() const { return static_cast<int>(m_bodyParts.size()); }
  // -1 for an unknown name.
  int getHingeJointId(const std::string& perceptorName) const;
  // Changes whenever the perceptor names are cleared or added to, so kept ids can be checked.
  unsigned jointNamesVersion() const { return m_jointNamesVersion; }
  int getBodyPartId(const std::string& partName) const;
  std::string getRSG() const { return rsgFile; }
  // The current angle of every joint, by id.
  std::vector<float> saveCurrentPosture() const;

  // Sensor setters, called while a perception is parsed.
  void setHingeJointAngle(const std::string& perceptorName, float angle);
  void setHingeJointAngle(int id, float angle);
  void setGyroRate(Vector3f rate);
  void setAccRate(Vector3f rate);
  void setFootForce(Types::Side side, Vector3f force);
  void setFootContact(Types::Side side, Vector3f contact);
  void setToeForce(Types::Side side, const Vector3f& force);
  void setToeContact(Types::Side side, const Vector3f& contact);
  void setFootTouch(Types::Side side, bool touch);
  void setToeTouch(Types::Side side, bool touch);

  Vector3f getGyroDegree() const { return gyroDegree; }
  Vector3f getGyroRate() const { return gyroRate; }
  Vector3f getAccRate() const { return accRate; }
  Vector3f getCOM() const { return COM; }
  Vector3f getFootForce(Types::Side side) const;
  Vector3f getFootContact(Types::Side side) const;
  bool getFootTouch(Types::Side side) const;
  float getFootLastStrike(Types::Side side) const;
  Vector3f getToeForce(Types::Side side) const;
  Vector3f getToeContact(Types::Side side) const;
  bool getToeTouch(Types::Side side) const;
  float getToeLastStrike(Types::Side side) const;

  // A point given in a body part's frame, in the head frame / in field coordinates.
  Vector3f getRelPositionOfBodyPoint(BodyPart* part, Vector3f p) const;
  Vector3f getAbsPositionOfBodyPoint(BodyPart* part, Vector3f p) const;

  // Once per cycle: kinematics, centre of mass and posture classification.
  void update();
  void updatePosture();
  void updateCOM();

 private:
  void clear();
  void updateNodePositions(BodyObject* node);
  void classifyPosture();

  // Breadth-first work list sized at initialize, so the per-cycle walks allocate nothing.
  std::vector<BodyObject*> m_queue;
};

#endif
