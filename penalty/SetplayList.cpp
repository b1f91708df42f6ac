// The penalty build's set-play list: teamagent's without the two 2021 set plays.
#include "strategy/BlockSetplay.h"
#include "strategy/KickOffDirectSetplay.h"
#include "strategy/KickOffKelbrica2016Setplay.h"
#include "strategy/KickOffKelbrica2016VSetplay.h"
#include "strategy/KickOffKelbrica2017Setplay.h"
#include "strategy/KickOffKelbrica2017v2Setplay.h"
#include "strategy/KickOffKelbrica2017v3Setplay.h"
#include "strategy/KickOffKelbrica2018Setplay.h"
#include "strategy/KickOffRoboCup2018Setplay.h"
#include "strategy/KickOffToGoalSetplay.h"
#include "strategy/RC19BackKickSetplay.h"
#include "strategy/RC19FrontKickSetplay.h"
#include "strategy/Setplay.h"

namespace agent {

// Appends to the caller's vector without clearing it, so a second call on the same vector adds a
// second set of objects. Each object is made with plain new and is not deleted here, so whoever
// holds the vector holds the only pointers to them.
void Setplay::push_all_setplays(std::vector<Setplay*>* setplays) {
  setplays->push_back(new KickOffDirectSetplay());
  setplays->push_back(new KickOffKelbrica2016Setplay());
  setplays->push_back(new KickOffKelbrica2016VSetplay());
  setplays->push_back(new KickOffKelbrica2017Setplay());
  setplays->push_back(new KickOffKelbrica2017v2Setplay());
  setplays->push_back(new KickOffKelbrica2017v3Setplay());
  setplays->push_back(new KickOffKelbrica2018Setplay());
  setplays->push_back(new KickOffRoboCup2018Setplay());
  setplays->push_back(new KickOffToGoalSetplay());
  setplays->push_back(new RC19FrontKickSetplay());
  setplays->push_back(new BlockSetplay());
  // In a vector that was empty before the call this entry gets index 11; inserting a line above
  // moves it.
  setplays->push_back(new RC19BackKickSetplay());
}

}  // namespace agent
