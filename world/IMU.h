#ifndef WORLD_IMU_H
#define WORLD_IMU_H

// Quaternion complementary filter (proportional feedback only) over the gyroscope and a
// low-pass filtered accelerometer, plus a simple fall detector. A default-built object is
// zero-filled; init() makes it ready.
class IMU {
 public:
  struct Acc {
    float x = 0, y = 0, z = 0;
  };

  void init(float startTime);
  // Gyroscope in degrees per second, accelerometer in m/s^2, dt in seconds.
  void UpdateSensorsData(float gx, float gy, float gz, float ax, float ay, float az, float dt);
  // The filter step alone: rates in rad/s, acceleration used as given.
  void IMUFilter(float gx, float gy, float gz, float ax, float ay, float az, float dt);
  void GetRollPitchYaw(float* roll, float* pitch, float* yaw);
  // 0 no fall; 1 or 2 (y beyond +/-0.7), plus 4 or 8 (x beyond +/-0.7) after more than three checks.
  int CheckFalling();
  static float invSqrt(float x);

  int fallCounterY = 0;
  int fallCounterX = 0;
  float twoKp = 0;
  float q0 = 0, q1 = 0, q2 = 0, q3 = 0;
  float rollOffset = 0, pitchOffset = 0, yawOffset = 0;
  bool yawOffsetSet = false;
  float startTime = 0;
  int yawMismatchCount = 0;
  float accFilterGain = 0;
  Acc filteredAcc;
};

#endif
