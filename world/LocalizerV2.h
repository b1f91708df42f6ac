#ifndef WORLD_LOCALIZERV2_H
#define WORLD_LOCALIZERV2_H

// STAND-IN, replaced by "Pitch model and self-localisation".
// Publishes what the world update reads and never finds a pose by itself; a
// test may install testHook to publish one.

#include <functional>

#include "geometry/Matrix4D.h"
#include "geometry/Vector3f.h"

class LocalizerV2 {
 public:
  LocalizerV2() = default;
  LocalizerV2(const LocalizerV2&) = delete;
  LocalizerV2& operator=(const LocalizerV2&) = delete;

  // One localisation step: clears the new-estimate flag, then runs the hook.
  void run();

  // Publishes a pose: head-to-field rotation (zero translation) and head position.
  void publishPose(const Matrix4D& headToFieldRotation, const Vector3f& headPosition);

  const Matrix4D& head_to_field = headToField;
  const Matrix4D& head_to_field_rotation = headToFieldRotation;
  const Matrix4D& field_to_head = fieldToHead;
  const Matrix4D& field_to_head_rotation = fieldToHeadRotation;
  const Vector3f& head_position = headPosition;
  const bool& is_up_to_date = upToDate;

  std::function<void(LocalizerV2&)> testHook;

 private:
  Matrix4D headToField;
  Matrix4D headToFieldRotation;
  Matrix4D fieldToHead;
  Matrix4D fieldToHeadRotation;
  Vector3f headPosition;
  bool upToDate = false;
};

#endif
