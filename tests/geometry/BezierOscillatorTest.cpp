/*
 * Checks the curve and oscillator classes that turn a time into a position or joint angle, mostly
 * at times where the result can be worked out on paper. Curves take the time directly, while an
 * oscillator is given its time at construction, then its parameters, and calcOSC must run before
 * the GEN getters are read. The edge cases, such as zero durations and periods, must give defined,
 * finite values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Bezier.h"
#include "geometry/Sine.h"
#include "geometry/TFSOscillator.h"

namespace {

void ExpectNear(const Vector3f& a, const Vector3f& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Bezier, PositionsOfEachDegree) {
  Bezier q(Vector3f(0, 0, 0), Vector3f(1, 0, 2), Vector3f(2, 0, 0), 0.5f);
  EXPECT_EQ(q.getType(), "Quadratic");
  EXPECT_EQ(q.p3, Vector3f(0, 0, 0));
  // Time is divided by the duration, so 0.25 of 0.5 is the curve's middle: 0.25 * p0 + 0.5 * p1 +
  // 0.25 * p2 = (1, 0, 1). Times outside the duration are held at the nearer end.
  ExpectNear(q.getQuadraticPosition(0.25f), Vector3f(1, 0, 1));
  EXPECT_EQ(q.getQuadraticPosition(0), Vector3f(0, 0, 0));
  EXPECT_EQ(q.getQuadraticPosition(0.6f), Vector3f(2, 0, 0));
  EXPECT_EQ(q.getQuadraticPosition(-1), Vector3f(0, 0, 0));

  Bezier l(Vector3f(0, 0, 0), Vector3f(4, 0, 0), 2);
  EXPECT_EQ(l.getType(), "Linear");
  ExpectNear(l.getLinearPosition(0.5f), Vector3f(1, 0, 0));
  EXPECT_EQ(l.getLinearPosition(3), Vector3f(4, 0, 0));

  Bezier c(Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0), 1);
  ExpectNear(c.getCubicPosition(0.5f), Vector3f(0.5f, 0.75f, 0));
  // setLinear replaces only the first two points, the type and the duration. The position getters
  // do not depend on the type, so the cubic one still ends at the old p3.
  c.setLinear(Vector3f(5, 5, 5), Vector3f(6, 6, 6), 2);
  EXPECT_EQ(c.getType(), "Linear");
  EXPECT_EQ(c.p2, Vector3f(1, 1, 0));
  EXPECT_EQ(c.getCubicPosition(5), Vector3f(1, 0, 0));  // p3 kept
  c.setDuration(4);
  EXPECT_EQ(c.getDuration(), 4);
}

// Time 0 over duration 0 would be NaN, so such a curve counts as finished from time 0 on, at the
// last point of the degree asked for. Negative times still give the start.
TEST(Bezier, ZeroDurationIsAtItsEnd) {
  Bezier c(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0), 0);
  for (float t : {0.0f, 0.5f, 10.0f}) {
    EXPECT_EQ(c.getLinearPosition(t), Vector3f(1, 0, 0)) << t;
    EXPECT_EQ(c.getQuadraticPosition(t), Vector3f(2, 0, 0)) << t;
    EXPECT_EQ(c.getCubicPosition(t), Vector3f(3, 0, 0)) << t;
  }
  EXPECT_EQ(c.getCubicPosition(-0.1f), Vector3f(0, 0, 0));
  c.setDuration(-1);
  EXPECT_EQ(c.getQuadraticPosition(0), Vector3f(2, 0, 0));
}

TEST(Sine, Values) {
  struct Case {
    Sine s;
    float t, gain, want;
  } cases[] = {
      {Sine(2, 1, 0, 0.5f), 0.25f, 1, 2.5f},
      {Sine(2, 1, 0, 0.5f), 0.25f, 0, 0.5f},
      {Sine(2, 0, 0, 0.5f), 0.25f, 1, 0.5f},
      {Sine(2, 0, 0, 0.5f), 7, 1, 0.5f},
      {Sine(1, 2, static_cast<float>(M_PI / 2), 0), 0, 3, 3},
  };
  for (auto& c : cases) EXPECT_NEAR(c.s(c.t, c.gain), c.want, 1e-6) << c.t;
  // The operators work on the fields, periods included (2 + 1 = 3), so the sum is not the
  // pointwise sum of two waves.
  Sine sum = Sine(1, 2, 3, 4) + Sine(1, 1, 1, 1);
  EXPECT_EQ(sum.period, 3);
  Sine half = Sine(2, 4, 6, 8) / 2;
  EXPECT_EQ(half.offset, 4);
  EXPECT_EQ(half.phase, 3);
  Function<float, float>& f = half;
  EXPECT_NEAR(f(0, 1), 1 * std::sin(3.0) + 4, 1e-6);
}

// The last entry is the half period, so a full cycle lasts 1. calcOSC is left to the caller, who
// may still change fields first.
TFSOscillator Prepared(double t) {
  TFSOscillator o(t);
  double p[10] = {0, 0, 0, 0, 0, 0, 10, 4, 0, 0.5};
  o.setOscParameters(p);
  return o;
}

TEST(TFSOscillator, HipPitchAndRoll) {
  TFSOscillator o = Prepared(0.5);
  o.calcOSC();
  EXPECT_NEAR(o.masterHipXGEN(), 15, 1e-9);
  EXPECT_NEAR(o.slaveHipXGEN(), 9, 1e-9);
  // Ankle, knee and hip pitch add up to 7.
  EXPECT_NEAR(o.masterAnkleGEN(), 7 - (o.masterKneeGEN() + 15), 1e-9);

  TFSOscillator r = Prepared(0.25);
  r.hipYFactor = 2;
  r.calcOSC();
  EXPECT_EQ(r.masterHipYGEN(), 0);
  // The ankle roll of one leg matches the hip roll of the other.
  EXPECT_NEAR(r.slaveHipYGEN(), 1, 1e-12);
  EXPECT_NEAR(r.masterAnkleYGEN(), 1, 1e-12);
  EXPECT_EQ(r.slaveAnkleYGEN(), 0);
}

TEST(TFSOscillator, KneeWindowAndPeriodicity) {
  auto kneeAt = [](double t) {
    TFSOscillator o(t);
    o.setOscParameters(3, 0.2, 0.6, 1, 0, 0, 0, 0.5);
    o.calcOSC();
    return o.masterKneeGEN();
  };
  EXPECT_EQ(kneeAt(0.3), 1);
  // The expected sines place the swing from 0.6 to 1.2, across the end of the cycle. Time 0.8 is
  // 0.2 into it, and 1.1 is 0.5 into it, giving 3 * sin(150 degrees) + 1 = 2.5. Times 0.3 and 1.3
  // fall outside and give the offset 1 alone.
  EXPECT_NEAR(kneeAt(0.8), 3 * std::sin(M_PI / 0.6 * 0.2) + 1, 1e-9);
  EXPECT_NEAR(kneeAt(1.3), kneeAt(0.3), 1e-9);
  EXPECT_NEAR(kneeAt(1.1), 3 * std::sin(M_PI / 0.6 * 0.5) + 1, 1e-9);  // F = 0.1, before the window

  TFSOscillator full(0.9);
  full.setOscParameters(3, 0, 1, 2, 0, 0, 0, 0.5);  // window covers the whole cycle
  full.calcOSC();
  EXPECT_EQ(full.masterKneeGEN(), 2);

  TFSOscillator c(0);
  c.setOscParameters(3, 0.2, 0.6, 1, 0, 0, 0, 0.5);
  c.changeTFSfPeriods(1.0);
  EXPECT_NEAR(c.kneeEnd, 1.0, 1e-12);
  EXPECT_EQ(c.halfPeriod, 1.0);
}

TEST(TFSOscillator, RotationAndExplicitTime) {
  for (double t : {0.0, 0.5}) {
    TFSOscillator o = Prepared(t);
    o.setRotAmp(2);
    o.calcOSC();
    // The values fit amplitude * cos(2 * pi * t) - |amplitude|: 2 - 2 = 0 at time 0 and -2 - 2 =
    // -4 half a cycle later. With amplitude -2, below, the two swap places.
    EXPECT_NEAR(o.masterRotGEN(), t == 0 ? 0 : -4, 1e-12);
    EXPECT_EQ(o.slaveRotGEN(), o.masterRotGEN());
  }
  TFSOscillator z = Prepared(0.3);
  z.calcOSC();
  EXPECT_EQ(z.masterRotGEN(), 0);
  z.setRotAmp(-2);
  EXPECT_NEAR(z.calcHeapRot(0), -4, 1e-12);
  EXPECT_NEAR(z.calcHeapRot(0.5), 0, 1e-12);
  EXPECT_NEAR(z.masterRotOSC(0.5), -2, 1e-12);
  EXPECT_NEAR(z.normalizeTime(2.3), 0.3, 1e-12);
  // The remainder keeps the sign of the time, as fmod does.
  EXPECT_NEAR(z.normalizeTime(-0.3), -0.3, 1e-12);
  // A quotient this large does not fit a 64-bit integer, so reducing the time through an integer
  // cast would be undefined.
  EXPECT_TRUE(std::isfinite(z.normalizeTime(1e30)));
  z.setaFWRot(1);
  EXPECT_NEAR(z.getRHipRotate(), (std::sin(2 * M_PI * 0.05) + 1), 1e-12);
  EXPECT_NEAR(z.masterHipXOSC(0.5), 10, 1e-9);
}

// With no period there is no phase to compute, and every output must be 0, even the knee and hip
// whose offsets are set. NaN would fail too, since it never equals 0.
TEST(TFSOscillator, ZeroHalfPeriodGivesFiniteZeros) {
  TFSOscillator o(0.37);
  o.setOscParameters(3, 0.2, 0.6, 1, 10, 4, 2, 0);
  o.setRotAmp(2);
  o.setArm(5);
  o.calcOSC();
  for (double v : {o.masterHipXGEN(), o.masterHipYGEN(), o.masterKneeGEN(), o.masterAnkleGEN(), o.masterArmGEN(),
                   o.masterRotGEN(), o.slaveHipXGEN(), o.slaveHipYGEN(), o.slaveKneeGEN(), o.slaveAnkleGEN(),
                   o.slaveArmGEN(), o.slaveRotGEN()})
    EXPECT_EQ(v, 0);
  TFSOscillator fresh(1);
  fresh.calcOSC();  // nothing set: every field starts defined
  EXPECT_EQ(fresh.masterKneeGEN(), 0);
}

}  // namespace
