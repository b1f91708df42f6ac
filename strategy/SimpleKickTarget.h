#ifndef STRATEGY_SIMPLEKICKTARGET_H
#define STRATEGY_SIMPLEKICKTARGET_H

#include "geometry/Vector.h"

class Strategy;

// The field player's rule-based kick target, shared by both programs' bodies
// of Strategy::simpleCalculateTarget. With sideKickFromOwnHalf, every kick
// with the world-state ball behind x = -1 goes to a wing at x = 2.
Vector simpleKickTarget(Strategy& strategy, Vector me, Vector ball, bool useOrientation, bool useHeading,
                        bool sideKickFromOwnHalf);

#endif
