/*
 * Tracks orientation from gyroscope and accelerometer samples. init must come first, because a
 * zero quaternion stays zero under the update. UpdateSensorsData converts units, smooths the
 * acceleration and hands both to IMUFilter, which turns the quaternion that GetRollPitchYaw reads.
 * CheckFalling looks at the smoothed acceleration alone.
 */
#include "world/IMU.h"

#include <cmath>
#include <cstdint>
#include <cstring>

void IMU::init(float start) {
  q0 = 1;
  q1 = q2 = q3 = 0;
  rollOffset = pitchOffset = yawOffset = 0;
  yawOffsetSet = false;
  startTime = start;
  twoKp = 1.0f;
  accFilterGain = 0.15f;
  filteredAcc.x = 0;
  filteredAcc.y = 0;
  filteredAcc.z = 1;
}

// Halving the exponent through the bit pattern gives a first guess of 1/sqrt(x), and one Newton
// step refines it: x = 1 gives about 0.998. x must be positive.
float IMU::invSqrt(float x) {
  const float half = 0.5f * x;
  std::uint32_t i;
  std::memcpy(&i, &x, sizeof i);
  i = 0x5f3759dfu - (i >> 1);
  float y;
  std::memcpy(&y, &i, sizeof y);
  return y * (1.5f - half * y * y);
}

void IMU::UpdateSensorsData(float gx, float gy, float gz, float ax, float ay, float az, float dt) {
  gx = static_cast<float>(gx * 0.01745329);
  gy = static_cast<float>(gy * 0.01745329);
  gz = static_cast<float>(gz * 0.01745329);
  ax = static_cast<float>(ax / 9.81);
  ay = static_cast<float>(ay / 9.81);
  az = static_cast<float>(az / 9.81);
  // A new sample weighs 0.15: on an axis at 0, a steady 1 g gives 0.15, then 0.2775, and passes
  // 0.7 at the eighth sample.
  filteredAcc.x = ax * 0.15f + filteredAcc.x * (1 - 0.15f);
  filteredAcc.y = ay * 0.15f + filteredAcc.y * (1 - 0.15f);
  filteredAcc.z = az * 0.15f + filteredAcc.z * (1 - 0.15f);
  IMUFilter(gx, gy, gz, filteredAcc.x, filteredAcc.y, filteredAcc.z, dt);
}

void IMU::IMUFilter(float gx, float gy, float gz, float ax, float ay, float az, float dt) {
  if (!(ax == 0.0f && ay == 0.0f && az == 0.0f)) {
    const float n = invSqrt(ax * ax + ay * ay + az * az);
    ax *= n;
    ay *= n;
    az *= n;
    // Half the gravity direction that the quaternion predicts. Its cross product with the measured
    // direction is the tilt error fed back into the rates.
    const float vx = q1 * q3 - q0 * q2;
    const float vy = q0 * q1 + q2 * q3;
    const float vz = q0 * q0 - 0.5f + q3 * q3;
    const float ex = ay * vz - az * vy;
    const float ey = az * vx - ax * vz;
    const float ez = ax * vy - ay * vx;
    gx += twoKp * ex;
    gy += twoKp * ey;
    gz += twoKp * ez;
  }
  gx *= 0.5f * dt;
  gy *= 0.5f * dt;
  gz *= 0.5f * dt;
  // The four updates must all use the old components, so those overwritten early are copied first.
  const float qa = q0, qb = q1, qc = q2;
  q0 += -qb * gx - qc * gy - q3 * gz;
  q1 += qa * gx + qc * gz - q3 * gy;
  q2 += qa * gy - qb * gz + q3 * gx;
  q3 += qa * gz + qb * gy - qc * gx;
  const float n = invSqrt(q0 * q0 + q1 * q1 + q2 * q2 + q3 * q3);
  q0 *= n;
  q1 *= n;
  q2 *= n;
  q3 *= n;
}

void IMU::GetRollPitchYaw(float* roll, float* pitch, float* yaw) {
  float s = 2 * (q1 * q3 + q0 * q2);
  // Rounding can push the sine a hair past 1 near +/-90 degrees.
  if (s > 1) s = 1;
  if (s < -1) s = -1;
  *roll = std::atan2(2 * (q2 * q3 - q0 * q1), 2 * (q0 * q0 + q3 * q3) - 1) * 180.0f / 3.1416f + rollOffset;
  *pitch = std::asin(s) * 180.0f / 3.1416f + pitchOffset;
  *yaw = std::atan2(2 * (q1 * q2 - q0 * q3), 2 * (q0 * q0 + q1 * q1) - 1) * 180.0f / 3.1416f + yawOffset;
}

// Four checks in a row beyond 0.7 are needed, and one check within the limit starts the count
// again. The axes add up: y above 0.7 and x below -0.7 give 1 + 8 = 9.
int IMU::CheckFalling() {
  int code = 0;
  const double y = filteredAcc.y;
  if (std::fabs(y) > 0.7) {
    ++fallCounterY;
    if (fallCounterY > 3) code = (y > 0.7) ? 1 : 2;
  } else {
    fallCounterY = 0;
  }
  const double x = filteredAcc.x;
  if (std::fabs(x) > 0.7) {
    ++fallCounterX;
    if (fallCounterX > 3) code += (x > 0.7) ? 4 : 8;
  } else {
    fallCounterX = 0;
  }
  return code;
}
