#ifndef WORLD_LOCALIZERLINES3_H
#define WORLD_LOCALIZERLINES3_H

#include <string>

#include "world/Localizer.h"

// One line-landmark entry: at which distance which field line runs past a landmark.
struct LineLandmarkInfo {
  int lineId;
  std::string landmarkName;
  float lineDistance;    // 0: the landmark stands on the line
  float minEndDistance;  // 0: no lower bound on the ends' distances from the landmark
  float maxEndDistance;  // 31: no upper bound
  int lineAxis;          // 0: along XX, 1: along YY
  int sideRule;
  int minCount;
};

// "LocLines3": XX and YY from seen field lines identified by their distance to seen landmarks.
class LocalizerLines3 : public Localizer {
 public:
  static const int kTableSize = 48;

  LocalizerLines3();
  float confidence() override;
  bool determineRefXXYYZZ() override;

  static void setLineLandmarksInfo();
  void determineLineVector(int li, int index, Vector3f p1, Vector3f p2, float length, Vector3f& out);

  bool farthestReferences;
  bool snapLineEnds;

  static LineLandmarkInfo linesInfo[kTableSize];
  static int nLinesInfo;
};

#endif
