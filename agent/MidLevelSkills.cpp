// Walk-to-point controllers: one approach-and-fit machine shared by the
// general controller and the four walks, each with its own bands, speeds and
// far rule, plus the ball approaches and their geometric helpers.
#include "agent/MidLevelSkills.h"

#include <cmath>
#include <cstdio>

#include "debug/Logger.h"
#include "debug/LoggerMatlab.h"
#include "geometry/Angle.h"
#include "geometry/Line.h"
#include "geometry/Singleton.h"
#include "world/Player.h"
#include "world/WorldState.h"

namespace {

// What every controller reads from the world model at the start of a call.
struct Scene {
  Vector me;
  double orientation;
  double D;        // distance to the target
  double a;        // direction from me to the target
  double rel;      // bearing of the target relative to the own orientation
  double phi;      // remaining turn to the final direction
  bool aligned;
};

// Angles are in degrees. With the target in direction 90 and an orientation of 30, rel is 60; a
// final direction of 0 then gives phi -30, which is not aligned for a trh of 20. The test is
// strict, so a trh of 0 is never aligned.
Scene look(Vector target, double direction, double trh) {
  const WorldState& ws = Singleton<WorldState>::getInstance();
  Scene s;
  s.me = ws.myPosition;
  // Falls back to the stored orientation while there is no own player object.
  s.orientation = ws.me != nullptr ? ws.me->orientation : ws.myOrientation;
  s.D = s.me.getDistanceTo(target);
  s.a = (target - s.me).getDirection();
  s.rel = normalizeAngle(normalizeAngle(s.a) - s.orientation);
  s.phi = normalizeAngle(direction - s.orientation);
  s.aligned = trh > std::fabs(s.phi);
  return s;
}

void printCall(const Scene& s, double direction, double bearing, double trh) {
  std::fprintf(stderr, "My dist %4.2f , :My Dir: %4.2f , input Direction: %4.2f\n", s.D, s.orientation, direction);
  std::fprintf(stderr, "turn To target is: %4.2f ,Turn To Direction: %4.2f , direction trh: %4.2f\n", bearing,
               s.phi, trh);
}

// The radius of the curve walked toward a point at distance D and bearing b.
// The sine takes the degrees as they are: the controllers' thresholds were
// tuned on exactly this value, and nothing in play uses them.
double curveRadius(double D, double b) {
  // Bearings up to 15 degrees count as straight, and the large radius keeps tooTight false for
  // them.
  if (std::fabs(b) <= 15) return 1000;
  const double s = std::sin(b);
  if (s == 0) return 1000;  // straight
  return D / (2 * s);
}

// The sign of the radius does not matter here. D = 2 and b = 30 give about -1.01, which is too
// tight; b = 10 gives 1000.
bool tooTight(double D, double b) { return std::fabs(curveRadius(D, b)) < 1.8; }

// Records which branch of approachAndFit ran. It is read by drawWalk, while the controllers steer
// by turn, speed and result.
enum class Step { Finished, Fitting, Far, StartFitting, Hold, Approach };

struct Outcome {
  double turn = 0;   // before negation
  double speed = 0;
  bool result = false;
  Step step = Step::Far;
};

// Bands and speeds of one member of the machine.
struct Bands {
  double N;   // far from here on
  double R;   // leaving this radius forgets that the point was reached
  double Va;  // approach
  double Vf;  // fitting
  double Vd;  // finished but not yet near
};

// The approach-and-fit machine. `far(t)` applies the member's far rule to the
// turn t set so far, updates its flags and answers the speed.
template <class Far>
Outcome approachAndFit(bool& wasFitting, bool& wasFinished, const Bands& k, const Scene& s, double b, double S,
                       Far far) {
  // Reaching a point takes several calls: D <= 0.1 sets wasFitting and turns to the final
  // direction, an aligned call then answers true once, and wasFinished holds the place afterwards.
  // With trh 10, D = 0.05 and phi 40 start the fitting, phi 5 on the next call finishes it, and
  // the call after that holds. An arrival that is already aligned needs the second call too.
  Outcome o;
  const double D = s.D;
  if (wasFitting && s.aligned) {
    o.result = true;
    o.step = Step::Finished;
    wasFitting = false;
    wasFinished = true;
    o.turn = 0;
    // The finishing call already uses the speed of what follows: S as in Hold, Vd further out, and
    // the far rule from N on.
    if (D <= 0.3)
      o.speed = S;
    else if (D < k.N)
      o.speed = k.Vd;
    else
      o.speed = far(o.turn);
    if (D > k.R) wasFinished = false;
  } else if (wasFitting) {
    o.turn = s.phi;
    // Fitting survives a drift inside N. From N on the walk starts over, and the far rule gets phi
    // as the turn of this call.
    if (D < k.N) {
      o.step = Step::Fitting;
      o.speed = k.Vf;
    } else {
      o.step = Step::Far;
      wasFitting = false;
      o.speed = far(o.turn);
    }
    if (D > k.R) wasFinished = false;
  } else if (D >= k.N) {
    o.step = Step::Far;
    o.turn = b;
    o.speed = far(o.turn);
  } else if (D <= 0.1 || (D <= 0.3 && wasFinished)) {
    // A first arrival needs D <= 0.1, but a finished point tolerates a drift up to 0.3, so small
    // slips do not restart the fitting.
    if (wasFinished) {
      o.step = Step::Hold;
      o.speed = S;
      o.turn = 0;
    } else {
      o.step = Step::StartFitting;
      wasFitting = true;
      o.turn = s.phi;
      o.speed = k.Vf;
    }
  } else {
    o.step = Step::Approach;
    o.turn = b;
    o.speed = k.Va;
    // With R = 0.4, a drift to 0.35 keeps wasFinished, and coming back to 0.3 holds at once. With
    // R = N = 0.3, as in the side walks, the condition cannot be met here; their far rule clears
    // the flag.
    if (D > 0.3 && D > k.R) wasFinished = false;
  }
  return o;
}

// The debug drawing of the forward and side walks (the log is never enabled in play).
void drawWalk(const Scene& s, Vector target, const Outcome& o, bool desiredSpeed, bool onSpot, double radius) {
  Logger& log = Singleton<Logger>::getInstance();
  const float x = s.me.x + 0.3f, y = s.me.y + 0.3f;
  log.LogDrawLine(150, target.x, target.y, s.me.x, s.me.y, "Black");
  switch (o.step) {
    case Step::Finished:
      log.LogDrawText(200, x, y, "go to point is finished", "Black");
      break;
    case Step::Approach:
      log.LogDrawText(200, x, y, "it is NEAR", "Black");
      if (desiredSpeed) log.LogDrawText(200, x, y - 0.2f, "so desire speed", "Black");
      break;
    case Step::StartFitting:
      log.LogDrawText(200, x, y, "FITTING it is in the Point , wasFitting go to TRUE", "Black");
      break;
    case Step::Fitting:
      log.LogDrawTextN(200, x, y, "FITTING , turn To allighn is: %4.2f", "Black", s.phi);
      break;
    case Step::Far:
      log.LogDrawText(200, x, y, "it is begger that treshhold so FAR was fitting go False", "Black");
      break;
    case Step::Hold:
      break;
  }
  if (onSpot) {
    log.LogDrawCircle(200, s.me.x, s.me.y, static_cast<float>(radius), "Red");
    log.LogDrawTextN(200, x, y - 0.4f, "Redius of Curve %f", "Black", radius);
  }
}

// The forecast is logged as an arrival time, now plus predicted, so successive forecasts compare
// directly: a correct one stays constant while now advances.
void logPrediction(const char* predictedKey, const char* timeKey, double predicted) {
  const float now = Singleton<WorldState>::getInstance().gameTime;
  LoggerMatlab* m = LoggerMatlab::getInstance();
  m->log(predictedKey, static_cast<float>(now + predicted));
  m->log(timeKey, now);
}

// Just the part of the turn beyond trh costs time: phi 58 with trh 10 at rate 48 takes 1.
double fittingTime(const Scene& s, double trh, double rate) {
  return s.aligned ? 0 : (std::fabs(s.phi) - trh) / rate;
}

// Adds the way at 0.65, the turn until the target is within 90 degrees, and the final turn from
// the walking direction. D = 1.3, rel = 138 and a final turn of 96 give 2 + 1 + 2 = 5.
double forwardWalkTime(const Scene& s, double direction) {
  double t = s.D / 0.65;
  if (std::fabs(s.rel) > 90) t += (std::fabs(s.rel) - 90) / 48;
  return t + std::fabs(normalizeAngle(direction - s.a)) / 48;
}

// The side walks share everything but their bearing, latch thresholds and sign.
struct SideWalk {
  // An offset of -90 makes b zero when the target is at rel 90, and +90 when it is at rel -90, so
  // b is the turn that puts the target square to the side.
  double bearingOffset;  // b = rel + offset
  double spotLimit;      // |b| above: turn on the spot
  // Between 3 degrees and this limit the latch keeps its state, so the walk does not flicker
  // between steering and going straight.
  double latchLimit;     // |b| above: the latch is cleared
  double farSpeed;
  double approachSpeed;
};

}  // namespace

bool MidLevelSkills::goToPoint(double& turn, double& speed, double trh, double direction, Vector target, float S,
                               bool allowBackWalk) {
  // Static, so the progress is shared by all callers: a call with another target continues with
  // the flags of the previous one.
  static bool wasFitting = false, wasFinished = false, inFront = false, inBack = false, backWalk = false;
  const Scene s = look(target, direction, trh);
  const double rel = s.rel;
  // Chooses forward or backward with hysteresis around 110 degrees. From a fresh start, rel 115
  // picks backward and 105 then forward; back at 115, inBack is still set and forward stays, until
  // a bearing beyond 130 clears it and a later call can pick backward. inFront works the same way
  // down to 90. While fitting, the choice is frozen.
  if (rel >= -110 && rel <= 110 && !inFront && !wasFitting) {
    backWalk = false;
    inFront = true;
  } else if ((rel > 110 || rel < -110) && !inBack && !wasFitting) {
    backWalk = true;
    inBack = true;
  }
  // Erases the remembered choice as well, not just its effect on this call.
  if (!allowBackWalk) backWalk = false;
  const bool backward = allowBackWalk && backWalk;
  if (std::fabs(rel) <= 90) inFront = false;
  if (std::fabs(rel) > 130) inBack = false;
  printCall(s, direction, rel, trh);

  Outcome o;
  if (!backward) {
    // S applies once the body already has its final direction; otherwise the walk slows down with
    // the distance, so D = 0.45 gives 0.35.
    const double Va = s.aligned && S > 0 ? S : s.D / 1.5 + 0.05;
    o = approachAndFit(wasFitting, wasFinished, Bands{0.6, 0.4, Va, 0.05, Va}, s, rel, S, [&](double&) {
      wasFitting = false;
      // A tight curve is walked slowly here, whereas goToPointForwardWalk turns on the spot.
      return tooTight(s.D, rel) ? 0.2 : 1.0;
    });
  } else {
    // The turn that points the back at the target: rel 150 gives -30, and -150 gives 30. Within
    // 110 degrees, possible while the backward choice is still latched, the walk goes straight
    // back.
    const double b = rel > 110 ? rel - 180 : (rel < -110 ? rel + 180 : 0);
    o = approachAndFit(wasFitting, wasFinished, Bands{0.6, 0.4, -0.5, -0.1, -0.5}, s, b, S, [&](double&) {
      wasFitting = false;
      return -1.0;
    });
  }
  turn = -o.turn;
  speed = o.speed;
  return o.result;
}

bool MidLevelSkills::goToPointForwardWalk(double& turn, double& speed, double trh, double direction, Vector target,
                                          float S) {
  static bool wasFitting = false, wasFinished = false, isAlignedForward = false;
  const Scene s = look(target, direction, trh);
  const double b = s.rel;
  printCall(s, direction, b, trh);
  const bool desired = s.aligned && S > 0;
  const double Va = desired ? S : s.D / 1.5 + 0.05;
  bool onSpot = false;
  // The fitting speed is 0, so the final turn is made without a forward command.
  const Outcome o = approachAndFit(wasFitting, wasFinished, Bands{0.6, 0.4, Va, 0, Va}, s, b, S, [&](double& t) {
    wasFitting = false;
    wasFinished = false;
    if (std::fabs(b) > 90 || tooTight(s.D, b)) {
      onSpot = true;
      return 0.0;
    }
    // The dead band is 8 degrees at D = 2 and 20 from D = 5 on. Once b has been under 3, the walk
    // goes straight until b leaves the band. Clearing comes before setting, so that a bearing
    // under 3 still latches close in, where the band is narrower than that (2.4 at D = 0.6).
    const double g = s.D < 5 ? 4 * s.D : 20;
    if (std::fabs(b) > g) isAlignedForward = false;
    if (std::fabs(b) < 3) isAlignedForward = true;
    if (isAlignedForward) t = 0;
    return 1.0;
  });
  turn = -o.turn;
  speed = o.speed;
  drawWalk(s, target, o, desired, onSpot, curveRadius(s.D, b));
  // wasFitting is read after the machine has run, so the call that starts the fitting already
  // predicts just the turn. goToPointOmniDirectional compares the walks by these predicted times.
  predictedTimeForward = wasFitting ? fittingTime(s, trh, 48) : forwardWalkTime(s, direction);
  logPrediction("predWalkForward", "timeForward", predictedTimeForward);
  return o.result;
}

namespace {

template <class Flags>
Outcome sideWalk(const SideWalk& w, Flags& f, const Scene& s, double S, Vector target, bool& desired) {
  // The machine steers by this bearing, which is zero when the target is square to the side. f
  // belongs to the calling walk, so the two side walks do not mix their progress.
  const double b = normalizeAngle(s.rel + w.bearingOffset);
  desired = s.aligned && S > 0;
  const double Va = desired ? S : w.approachSpeed;
  bool onSpot = false;
  const Outcome o = approachAndFit(f.wasFitting, f.wasFinished, Bands{0.3, 0.3, Va, 0, Va}, s, b, S, [&](double& t) {
    f.wasFitting = false;
    f.wasFinished = false;
    // Too far off, the sideways movement stops and the turn set by the machine is made on the
    // spot.
    if (std::fabs(b) > w.spotLimit) {
      onSpot = true;
      return 0.0;
    }
    if (std::fabs(b) > w.latchLimit) f.isAligned = false;
    if (std::fabs(b) < 3) f.isAligned = true;
    if (f.isAligned) t = 0;
    return w.farSpeed;
  });
  drawWalk(s, target, o, desired, onSpot, curveRadius(s.D, b));
  return o;
}

struct SideFlags {
  bool wasFitting = false;
  bool wasFinished = false;
  bool isAligned = false;
};

}  // namespace

bool MidLevelSkills::goToPointSideWalkRight(double& turn, double& speed, double trh, double direction, Vector target,
                                            float S) {
  static SideFlags flags;  // wasFitting, wasFinished, isAlignedSideR
  const Scene s = look(target, direction, trh);
  printCall(s, direction, normalizeAngle(s.rel - 90), trh);
  bool desired = false;
  const Outcome o = sideWalk(SideWalk{-90, 30, 15, 1, 0.3}, flags, s, S, target, desired);
  turn = -o.turn;
  speed = o.speed;
  // Outside fitting, the body is taken to face a - 90 while walking, and the final turn is counted
  // from there: D = 0.74 with 49 degrees left gives 2 + 1 = 3.
  predictedTimeSideRight = flags.wasFitting
                               ? fittingTime(s, trh, 49)
                               : s.D / 0.37 + std::fabs(normalizeAngle(direction - (s.a - 90))) / 49;
  logPrediction("predWalkSideRight", "timeSideRight", predictedTimeSideRight);
  return o.result;
}

bool MidLevelSkills::goToPointSideWalkLeft(double& turn, double& speed, double trh, double direction, Vector target,
                                           float S) {
  static SideFlags flags;  // wasFitting, wasFinished, isAlignedSideL
  const Scene s = look(target, direction, trh);
  printCall(s, direction, normalizeAngle(s.rel + 90), trh);
  bool desired = false;
  // Compared with goToPointSideWalkRight the offset and the speeds change sign, and the limits are
  // tighter: it turns on the spot above 20 degrees instead of 30 and clears the latch above 10
  // instead of 15.
  const Outcome o = sideWalk(SideWalk{90, 20, 10, -1, -0.3}, flags, s, S, target, desired);
  turn = -o.turn;
  speed = o.speed;
  predictedTimeSideLeft = flags.wasFitting
                              ? fittingTime(s, trh, 49)
                              : s.D / 0.37 + std::fabs(normalizeAngle(direction - (s.a + 90))) / 49;
  logPrediction("predWalkSideLeft", "timeSideLeft", predictedTimeSideLeft);
  return o.result;
}

bool MidLevelSkills::goToPointBackWalk(double& turn, double& speed, double trh, double direction, Vector target,
                                       float S) {
  static bool wasFitting = false, wasFinished = false, isAlignedBack = false;
  const Scene s = look(target, direction, trh);
  const double rel = s.rel;
  // The target's bearing seen from the back: rel 170 gives -10, -170 gives 10, and a target
  // straight ahead gives 180.
  const double b = rel > 0 ? rel - 180 : rel + 180;
  printCall(s, direction, rel, trh);
  const Outcome o = approachAndFit(wasFitting, wasFinished, Bands{0.5, 0.4, -0.3, 0, -0.3}, s, b, S, [&](double& t) {
    wasFitting = false;
    wasFinished = false;
    // t is the turn the machine has set: b when simply far, phi when fitting was lost, 0 when just
    // finished. The limits therefore judge the turn being made, on the spot from 50 degrees and at
    // half speed above 25.
    if (std::fabs(t) >= 50) return 0.0;
    if (std::fabs(t) > 25) return -0.5;
    // The latch looks at the bearing of the target itself, not at the back
    // bearing, so with the target behind it stays open and the walk keeps
    // steering; kept so.
    const double band = s.D < 2 ? 7 * s.D : 20;
    if (std::fabs(rel) > band) isAlignedBack = false;
    if (std::fabs(rel) < 3) isAlignedBack = true;
    if (isAlignedBack) t = 0;
    return -1.0;
  });
  turn = -o.turn;
  speed = o.speed;
  if (wasFitting) {
    predictedTimeBack = fittingTime(s, trh, 49);
  } else {
    // The way at 0.55, the part of the turn beyond 50, and the final turn from the orientation a -
    // 180. D = 1.1 and a turn of 99 with no final turn give 2 + 1 = 3.
    predictedTimeBack = s.D / 0.55;
    if (std::fabs(o.turn) > 50) predictedTimeBack += (std::fabs(o.turn) - 50) / 49;
    predictedTimeBack += std::fabs(normalizeAngle(direction - (s.a - 180))) / 49;
  }
  logPrediction("predWalkBack", "timeBack", predictedTimeBack);
  return o.result;
}

bool MidLevelSkills::goToPointOmniDirectional(double& turn, double& forwardSpeed, double& sideSpeed, double trh,
                                              double direction, Vector target, float S) {
  // Throwaway outputs: the four calls below are made for the predicted times they store.
  double t = 0, v = 0;
  goToPointBackWalk(t, v, trh, direction, target, S);
  goToPointForwardWalk(t, v, trh, direction, target, S);
  goToPointSideWalkLeft(t, v, trh, direction, target, S);
  goToPointSideWalkRight(t, v, trh, direction, target, S);

  // In the order of preference on equal times.
  const double times[4] = {predictedTimeSideRight, predictedTimeSideLeft, predictedTimeBack, predictedTimeForward};
  int candidate = 0;
  for (int i = 1; i < 4; ++i)
    if (times[i] < times[candidate]) candidate = i;
  // A change of walk must beat the time stored by the previous call, by more for the side walks, 0
  // and 1, than for the others. Against a stored 3.0, a side walk at 2.2 is not taken, but the
  // back walk at 2.2 is.
  const double margin = candidate <= 1 ? 1.0 : 0.3;
  if (chosenWalk < 0 || chosenWalk > 3 || candidate == chosenWalk || chosenWalkTime - times[candidate] > margin)
    chosenWalk = candidate;
  chosenWalkTime = times[chosenWalk];

  bool result = false;
  // The case numbers are the indices into times. Each case zeroes the speed its walk does not set,
  // so no old sideways or forward command lingers.
  switch (chosenWalk) {
    case 0:
      result = goToPointSideWalkRight(turn, sideSpeed, trh, direction, target, S);
      forwardSpeed = 0;
      break;
    case 1:
      result = goToPointSideWalkLeft(turn, sideSpeed, trh, direction, target, S);
      forwardSpeed = 0;
      break;
    case 2:
      result = goToPointBackWalk(turn, forwardSpeed, trh, direction, target, S);
      sideSpeed = 0;
      break;
    default:
      result = goToPointForwardWalk(turn, forwardSpeed, trh, direction, target, S);
      sideSpeed = 0;
      break;
  }
  return result;
}

bool MidLevelSkills::goToBall(double& turn, double& speed, double trh, double direction, Vector target) {
  static bool wasFitting = false;
  const Scene s = look(target, direction, trh);
  const double phi = direction - s.orientation;  // not normalised here
  const double rel = s.rel < -180 || s.rel > 180 ? 0 : s.rel;
  // Equality counts as aligned here, unlike in look.
  const bool aligned = trh >= std::fabs(phi);
  const double D = s.D;
  double t = rel, v = 1.0;
  bool result = false;
  if (D > 1.0) {
    // Fitting ends beyond 1.0. Inside that, an unaligned fitting goes on turning by phi even when
    // the distance has grown past 0.1.
    wasFitting = false;
  } else if (!wasFitting) {
    if (D <= 0.1) {
      wasFitting = true;
      t = phi;
      v = aligned ? 1.0 : 0.1;
    } else if (D < 0.5) {
      v = 0.8;
    }
  } else if (aligned) {
    result = true;
    // There is no finished flag as in approachAndFit: staying aligned within 0.1 keeps answering
    // true. After a drift outwards this call still answers true, but the next one approaches
    // again.
    if (D <= 0.1) {
      t = phi;
    } else {
      wasFitting = false;
      if (D < 0.5) v = 0.8;
    }
  } else {
    t = phi;
    if (D <= 0.1) v = 0.1;
  }
  turn = -t;
  speed = v;
  return result;
}

bool MidLevelSkills::goToBehind(double& turn, double& speed, Vector target, Vector, float d, float, float trh, bool) {
  static bool isInAvoid = true;
  const WorldState& ws = Singleton<WorldState>::getInstance();
  const Vector B = ws.ballPosition;
  const Vector me = ws.myPosition;
  Vector away = B - target;
  away.normalize();
  // K lies d beyond the ball as seen from target: ball (0, 0), target (5, 0) and d = 0.3 give
  // (-0.3, 0).
  const Vector K = B + away * d;
  Vector toK = K - B, toMe = me - B;
  toK.normalize();
  toMe.normalize();
  const float alpha = ACos(toK.innerProduct(toMe));
  const double towardBall = (B - me).getDirection();
  // alpha is the angle at the ball between K and us, 180 when the ball is exactly between.
  // Starting to avoid needs more than 125, but going on needs just isPointInMyWay, whose own limit
  // is 97, so the walk does not switch back and forth.
  if (isPointInMyWay(B, K, 0.2f) && (std::fabs(alpha) > 125 || isInAvoid)) {
    isInAvoid = true;
    // Walk around the ball to the side point nearer to us.
    goToPoint(turn, speed, trh, towardBall, clacAvoidTarget(B, K, 0.35f), 1.0f, true);
    // Reaching the side point is not reaching K, so the answer of goToPoint is dropped.
    return false;
  }
  const bool result = goToPoint(turn, speed, trh, towardBall, K, 1.0f, true);
  isInAvoid = false;
  return result;
}

double MidLevelSkills::predoctTimeGoToPointForwardWalk(double trh, double direction, Vector target) {
  // Touches neither the walks' flags nor the stored predictions. trh does not influence the
  // answer, as forwardWalkTime does not look at the alignment.
  return forwardWalkTime(look(target, direction, trh), direction);
}

bool MidLevelSkills::isPointInMyWay(Vector P, Vector T, float r) {
  const Vector me = Singleton<WorldState>::getInstance().myPosition;
  const Line way(me, T);
  // Written as a negated test, so that a NaN distance also answers no.
  if (!(way.getDistanceWithPoint(P) <= r)) return false;
  if (!way.isInBetween(P, me, T)) return false;
  // P on T or on me: a zero vector stays zero, the angle is 90 and the answer no.
  Vector toT = T - P, toMe = me - P;
  toT.normalize();
  toMe.normalize();
  // T and we must lie on clearly opposite sides of P. With us at (-1, 0), T at (1, 0) and P at (0,
  // 0.2), the angle is about 157, so P is in the way.
  return ACos(toT.innerProduct(toMe)) > 97;
}

Vector MidLevelSkills::clacAvoidTarget(Vector O, Vector T, float r) {
  const Vector me = Singleton<WorldState>::getInstance().myPosition;
  Vector u = T - O;
  u.normalize();
  Vector left = u, right = u;
  // The candidates lie r to either side of O, square to the line from O to T: O (0, 0), T (1, 0)
  // and r = 0.35 give (0, 0.35) and (0, -0.35). At equal distance b is taken.
  const Vector a = O + left.rotate(90) * r;
  const Vector b = O + right.rotate(-90) * r;
  return me.getDistanceTo(a) < me.getDistanceTo(b) ? a : b;
}

Vector MidLevelSkills::calcApproachBallPoint(Vector T, float d) {
  const Vector ball = Singleton<WorldState>::getInstance().ballPosition;
  Vector away = ball - T;
  away.normalize();
  // The same construction as K in goToBehind. A ball exactly on T gives the ball itself, since the
  // zero vector stays zero.
  return ball + away * d;
}

double MidLevelSkills::calculateReduseOfCurve(Vector T) {
  // Direction and trh are passed as 0 because just D and rel are used.
  const Scene s = look(T, 0, 0);
  return curveRadius(s.D, s.rel);
}
