#include "strategy/RC21DynamicKickSetplay.h"

#include <cstdlib>
#include <ctime>

namespace agent {

RC21DynamicKickSetplay::RC21DynamicKickSetplay()
    : passTarget(7, -1.8f),
      receiverTargets{Vector(9.5f, -4.6f), Vector(8.4f, -1.8f), Vector(8.4f, 1.8f), Vector(8.0f, -3.4f),
                      Vector(8.0f, 3.4f)} {
  // The program's only seeding of the C library generator.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  addParticipant(6, -0.6f, 0.2f, -16);
  addParticipant(7, -2, -9.7f, 0);
  addParticipant(8, -0.5f, -4.5f, 0);
  addParticipant(9, -0.5f, 4.5f, 0);
  addParticipant(10, -0.5f, -8, 0);
  addParticipant(11, -0.5f, 8, 0);
}

bool RC21DynamicKickSetplay::finished() {
  return setplayTime() > 35 || ballX() > 15 || ballX() < -7 || ownX() > 15;
}

void RC21DynamicKickSetplay::reset() {
  passerStage = 0;
  kickerStage = 0;
  supportStage = 0;
  started = false;
  otherSide = false;
}

float RC21DynamicKickSetplay::priority() { return 50000000; }

void RC21DynamicKickSetplay::updateBeamPos() {
  reset();
  const int n = ownNumber();
  if (n >= 7 && n <= 11) chooseLane(receiverTargets[n - 7]);
}

}  // namespace agent
