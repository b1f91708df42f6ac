#include "world/LocalizerV2.h"

void LocalizerV2::run() {
  upToDate = false;
  if (testHook) testHook(*this);
}

void LocalizerV2::publishPose(const Matrix4D& rotation, const Vector3f& position) {
  headToFieldRotation = rotation;
  fieldToHeadRotation = rotation.transpose();
  headPosition = position;
  headToField = rotation;
  headToField.set(3, position.x);
  headToField.set(7, position.y);
  headToField.set(11, position.z);
  fieldToHead = headToField.inverse_tranformation_matrix();
  upToDate = true;
}
