#ifndef GEOMETRY_TFSOSCILLATOR_H
#define GEOMETRY_TFSOSCILLATOR_H

// Leg joint targets of a walking gait at one instant, for a master leg and a
// slave leg half a period behind. Built per evaluation: set the parameters,
// call calcOSC, read the results.
class TFSOscillator {
 public:
  // Every field not given a value of its own starts at 0.
  explicit TFSOscillator(double t);
  virtual ~TFSOscillator() {}

  void setR(double g0, double g1, double g2, double g3, double g4, double g5, double g6, double g7, double g8,
            double g9, double g10, double g11, double g12, double g13);
  void setR(double f0, double f1, double f2, double f3);
  void setArm(double a) { armAmp = a; }
  void setRotAmp(double a) { rotAmp = a; }
  void setaFWRot(double a) { aFWRot = a; }
  void setOscParameters(double kneeAmp, double kneeStart, double kneeEnd, double kneeOffset, double hipXAmp1,
                        double hipXAmp2, double hipXOffset, double halfPeriod);
  void setOscParameters(double factor0, double factor1, double kneeAmp, double kneeEnd, double kneeOffset,
                        double hipXAmp1, double hipXAmp2, double hipXOffset, double halfPeriod);
  // kneeAmp, kneeStart, kneeEnd, kneeOffset, armAmp, hipYFactor, hipXAmp1,
  // hipXAmp2, hipXOffset, halfPeriod.
  void setOscParameters(double* p);
  void changeTFSfPeriods(double newT);

  // With a half period of 0 every result is 0; a knee window that fills the
  // whole cycle keeps the knee at its offset.
  void calcOSC();

  double masterHipXGEN() const { return masterHipX; }
  double masterHipYGEN() const { return masterHipY; }
  double masterKneeGEN() const { return masterKnee; }
  double masterAnkleGEN() const { return masterAnkle; }
  double masterArmGEN() const { return masterArm; }
  double masterRotGEN() const { return masterRot; }
  double slaveHipXGEN() const { return slaveHipX; }
  double slaveHipYGEN() const { return slaveHipY; }
  double slaveKneeGEN() const { return slaveKnee; }
  double slaveAnkleGEN() const { return slaveAnkle; }
  double slaveArmGEN() const { return slaveArm; }
  double slaveRotGEN() const { return slaveRot; }
  // Each leg's ankle roll is the other leg's hip roll.
  double masterAnkleYGEN() const { return slaveHipY; }
  double slaveAnkleYGEN() const { return masterHipY; }

  double masterHipXOSC(double t) const;
  double slaveHipXOSC(double t) const;
  double masterHipYOSC(double t) const;
  double slaveHipYOSC(double t) const;
  double masterKneeOSC(double t) const;
  double slaveKneeOSC(double t) const;
  double masterArmOSC(double t) const;
  double slaveArmOSC(double t) const;
  double masterRotOSC(double t) const;
  double slaveRotOSC(double t) const;
  double calcHeapRot(double t) const;
  double normalizeTime(double t) const;
  double getRHipRotate() const;
  double getLHipRotate() const;

  double time;
  double factors[4];
  double gains[14];
  double armAmp;
  double rotAmp;
  double aFWRot;
  double hipYFactor;
  double kneeAmp;
  double kneeStart;
  double kneeEnd;
  double kneeOffset;
  double hipXAmp1;
  double hipXAmp2;
  double hipXOffset;
  double halfPeriod;
  double masterHipX, masterHipY, masterKnee, masterAnkle, masterArm, masterRot;
  double slaveHipX, slaveHipY, slaveKnee, slaveAnkle, slaveArm, slaveRot;

 private:
  double omega() const;
  double hipX(double t, double gFirst, double gSecond) const;
  double knee(double t, double gain) const;
};

#endif
