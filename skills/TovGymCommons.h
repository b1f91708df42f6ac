#ifndef SKILLS_TOVGYMCOMMONS_H
#define SKILLS_TOVGYMCOMMONS_H

#include <utility>
#include <vector>

#include "geometry/Vector3f.h"
#include "physics/Types.h"

// Observation library of the learned skills: each function reads one quantity of
// the body model or the world state at the moment of the call, in the order, frame
// and unit the networks were trained on. Appending forms push to the end of the
// vector and never clear it; `_L` forms present the robot as its left-right mirror
// image; `_R` forms read a list of ids unmirrored; `_lim` forms append one (low,
// high) pair per value. An id the body model does not have appends zeros, so the
// vector keeps its length.
typedef std::vector<float> ObsVector;
typedef std::vector<std::pair<float, float>> LimVector;

// Appends `count` unbounded pairs; nothing for a count of 0 or less.
void add_inf_limits(LimVector& lims, int count);
void add_vector(ObsVector& obs, const Vector3f& v);

namespace tovgym {
namespace commons {

// Joints: angles in degrees, velocities in rad/s, accelerations in rad/s^2.
ObsVector joints_ang();
void joints_ang(ObsVector& obs);
void joints_ang_R(ObsVector& obs, const std::vector<int>& joints);
void joints_ang_L(ObsVector& obs, const std::vector<int>& joints);
void joints_ang_lim(LimVector& lims);
void joints_ang_required_lim(LimVector& lims, const std::vector<int>& joints);
ObsVector joints_ang_vel();
void joints_ang_vel(ObsVector& obs);
void joints_ang_vel_R(ObsVector& obs, const std::vector<int>& joints);
void joints_ang_vel_L(ObsVector& obs, const std::vector<int>& joints);
void joints_ang_vel_lim(LimVector& lims);
void joints_ang_vel_required_lim(LimVector& lims, const std::vector<int>& joints);
ObsVector joints_ang_acc();
void joints_ang_acc(ObsVector& obs);
void joints_ang_acc_lim(LimVector& lims);

// Body parts relative to the head: (x, y, z) per part.
ObsVector parts_pos();
void parts_pos(ObsVector& obs);
void parts_pos_R(ObsVector& obs, const std::vector<int>& parts);
void parts_pos_L(ObsVector& obs, const std::vector<int>& parts);
void parts_pos_lim(LimVector& lims);
void parts_pos_required_lim(LimVector& lims, const std::vector<int>& parts);

// Own position, heading and their rates.
Vector3f head_pos();
void head_pos(ObsVector& obs);
Vector3f head_vel();
void head_vel(ObsVector& obs);
Vector3f head_acc();
void head_acc(ObsVector& obs);
Vector3f head_pos_noiseless();
Vector3f head_vel_noiseless();
Vector3f head_acc_noiseless();
float head_ang_noiseless();
float head_ang_vel_noiseless();
float head_ang_acc_noiseless();
void head_pos_lim(LimVector& lims);
void head_vel_lim(LimVector& lims);
void head_acc_lim(LimVector& lims);
float torso_ang();
void torso_ang(ObsVector& obs);
float torso_ang_vel();
void torso_ang_vel(ObsVector& obs);
float torso_ang_acc();
void torso_ang_acc(ObsVector& obs);
void torso_ang_lim(LimVector& lims);
void torso_ang_vel_lim(LimVector& lims);
void torso_ang_acc_lim(LimVector& lims);

// Inertial sensors.
Vector3f gyro();
void gyro(ObsVector& obs);
void gyro_L(ObsVector& obs);
Vector3f accelerometer();
void accelerometer(ObsVector& obs);
void accelerometer_L(ObsVector& obs);
Vector3f imu();
void imu(ObsVector& obs);
void gyro_lim(LimVector& lims);
void accelerometer_lim(LimVector& lims);
void imu_lim(LimVector& lims);

// Feet and toes: force, then contact point.
std::pair<Vector3f, Vector3f> foot_force_resist(Types::Side side);
std::pair<Vector3f, Vector3f> toe_force_resist(Types::Side side);
ObsVector feet_force_resist();
void feet_force_resist(ObsVector& obs);
void feet_force_resist_L(ObsVector& obs);
ObsVector toes_force_resist();
void toes_force_resist(ObsVector& obs);
void feet_force_resist_lim(LimVector& lims);
void toes_force_resist_lim(LimVector& lims);

// Ball.
Vector3f ball_pos();
void ball_pos(ObsVector& obs);
Vector3f ball_vel();
void ball_vel(ObsVector& obs);
Vector3f ball_acc();
void ball_acc(ObsVector& obs);
Vector3f ball_pos_noiseless();
Vector3f ball_vel_noiseless();
Vector3f ball_acc_noiseless();
// The ball relative to the body with the neck's pan and tilt (as recorded at the
// last fresh localisation) taken out, y negated.
Vector3f ball_rel_pos();
void ball_rel_pos(ObsVector& obs);
void ball_pos_lim(LimVector& lims);
void ball_vel_lim(LimVector& lims);
void ball_acc_lim(LimVector& lims);
void ball_rel_pos_lim(LimVector& lims);

}  // namespace commons
}  // namespace tovgym

#endif
