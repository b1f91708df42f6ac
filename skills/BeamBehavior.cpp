/*
 * Sends the beam, then stores zero targets and a 0.5 speed limit, which must be in place before
 * commit() computes the speeds.
 */
#include "skills/BeamBehavior.h"

#include "agent/Actions.h"
#include "geometry/Singleton.h"
#include "physics/JointControl.h"

void BeamBehavior::execute() {
  Singleton<Actions>::getInstance().Beam(beamPosition.getX(), beamPosition.getY(), beamPosition.getZ());
  JointControl& control = Singleton<JointControl>::getInstance();
  for (int j = 0; j <= 21; ++j) {
    control.setJointTarget(j, 0, -1, -1, -1);
    control.setMaxSpeed(j, 0.5f);
  }
  control.commit();
}
