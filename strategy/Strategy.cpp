/*
 * Sets up the strategy object, turns the current tactic number into formation, flux and weights,
 * and rates field points by flux. Construction reads the configuration first, then gives
 * positions, roles and kick memory their starting values. A flux is either a grid blended between
 * its four nearest nodes or a set of samples joined into triangles, and CalculateFlux picks the
 * way by the flux's type. The triangle interpolation also serves the strategic positions.
 */
#include "strategy/Strategy.h"

#include <cmath>

#include "geometry/Line.h"

Strategy::Strategy() : Strategy(*agent::res) {}

// Only the address of `files` is kept, so the map must outlive any use through files_.
Strategy::Strategy(const ResourceMap& files) : files_(&files) {
  ReadStrategy();
  for (int n = 1; n <= MAX_PLAYERS; ++n) {
    strategicPos[n] = Vector(0, 0);
    role[n] = n;
  }
  initialiseKickMemory();
  situation = OTHER_SITUATION;
}

Strategy::~Strategy() = default;

void Strategy::initialiseKickMemory() {
  lastKickTarget = Vector(2, 0);
  bestKickScore = -10.0f;
  chosenKickScore = 0.0f;
  passPoint = Vector(11.5f, 0);
  passReceiver = 0;
  for (auto& row : candidateScore) row.fill(0.0f);
  for (auto& row : candidatePoint) {
    row.fill(Vector(0, 0));
    for (int k = 0; k < 3; ++k) row[k] = Vector(10.5f, 0);
  }
  for (auto& row : candidateReceiver) {
    row.fill(0);
    for (int k = 0; k < 3; ++k) row[k] = 9;
  }
}

void Strategy::deriveTacticOutputs() {
  // A situation outside 1 to 16 counts as OTHER_SITUATION. formationSituation is set before the
  // tactic check, so it follows the situation even when the tactic is rejected.
  int s = (situation >= 1 && situation <= NUM_SITUATIONS) ? situation : OTHER_SITUATION;
  formationSituation = s;
  // The reader keeps every tactic of the file inside the table; a number set
  // from elsewhere that is not leaves the outputs as they are.
  if (tactic < 0 || tactic > MAX_TACTICS) return;
  formation = tacSituationFormation[tactic][s];
  flux = tacFlux[tactic];
  setPlans = tacSetPlans[tactic];
  wFlux = tacWFlux[tactic];
  wSafe = tacWSafe[tactic];
  wEasy = tacWEasy[tactic];
  wPass = tacWPass[tactic];
  wDrib = tacWDrib[tactic];
}

// --- Flux fields ---------------------------------------------------------------

Vector Strategy::fieldToFlux(Vector p) {
  // Shifts the origin from the field centre to a corner and scales to node indices: on a 30 by 20
  // field, (7.5, 0) becomes column 0.75 * 8 = 6, row 0.5 * 6 = 3.
  return Vector((p.x / fieldSize.x + 0.5f) * (FLUX_COLUMNS - 1), (p.y / fieldSize.y + 0.5f) * (FLUX_ROWS - 1));
}

Vector Strategy::fluxToField(Vector g) {
  return Vector((g.x / (FLUX_COLUMNS - 1) - 0.5f) * fieldSize.x, (g.y / (FLUX_ROWS - 1) - 0.5f) * fieldSize.y);
}

float Strategy::Flux9x7Value(int x, Vector p) {
  if (x < 0 || x > MAX_FLUXES) return 0.0f;
  if (std::fabs(static_cast<double>(p.x)) > fieldSize.x / 2.0 ||
      std::fabs(static_cast<double>(p.y)) > fieldSize.y / 2.0) {
    return 0.0f;
  }
  Vector g = fieldToFlux(p);
  float c0f = std::floor(g.x), r0f = std::floor(g.y);
  // Only a field of zero size gets here with a point off the grid.
  if (!(c0f >= 0.0f && std::ceil(g.x) <= FLUX_COLUMNS - 1 && r0f >= 0.0f && std::ceil(g.y) <= FLUX_ROWS - 1)) {
    return 0.0f;
  }
  // On a grid line floor and ceil agree, so both indices name the same node and its fraction is 0.
  // For g = (6.25, 3) the result is 0.75 of node (6, 3) plus 0.25 of node (7, 3).
  int c0 = static_cast<int>(c0f), c1 = static_cast<int>(std::ceil(g.x));
  int r0 = static_cast<int>(r0f), r1 = static_cast<int>(std::ceil(g.y));
  float fx = g.x - c0f, fy = g.y - r0f;
  const auto& grid = fluxGrid[x];
  return static_cast<float>(grid[c0][r0]) * (1 - fx) * (1 - fy) + static_cast<float>(grid[c0][r1]) * (1 - fx) * fy +
         static_cast<float>(grid[c1][r0]) * fx * (1 - fy) + static_cast<float>(grid[c1][r1]) * fx * fy;
}

float Strategy::FluxDelaunayValue(int x, Vector p) {
  if (x < 0 || x > MAX_FLUXES) return 0.0f;
  if (situation == OUR_KICKOFF_SITUATION || situation == THEIR_KICKOFF_SITUATION) p = Vector(0, 0);
  float halfL = fieldSize.x / 2, halfW = fieldSize.y / 2;
  // Points off the field are moved to its edge here, whereas the grid form rates them 0.
  p.x = std::fmin(std::fmax(p.x, -halfL), halfL);
  p.y = std::fmin(std::fmax(p.y, -halfW), halfW);

  // A flux whose file was missing has no samples: it rates every point 0.
  const DelaunayTriangulation* dt = fluxTriangulation[x].get();
  if (!dt) {
    lastFluxTriangle = nullptr;
    return 0.0f;
  }
  rcsc::Vector2D q(p.x, p.y);
  const Triangle* t = dt->findTriangleContains(q);
  lastFluxTriangle = t;
  if (!t) {
    const DelaunayTriangulation::Vertex* v = dt->findNearestVertex(q);
    // Vertex ids start at 0 and the sample tables at 1, hence the + 1.
    return v ? static_cast<float>(fluxSampleValue[x][v->id() + 1]) : 0.0f;
  }
  int k[3];
  for (int i = 0; i < 3; ++i) k[i] = t->vertex(i)->id() + 1;
  for (int i = 0; i < 3; ++i) {
    // A point on a sample takes that value directly; at the first corner the interpolation would
    // have no line to draw from the corner through p.
    if (p == fluxSampleBall[x][k[i]]) return static_cast<float>(fluxSampleValue[x][k[i]]);
  }
  Vector r = interpolate_2009(p, fluxSampleBall[x][k[0]], fluxSampleBall[x][k[1]], fluxSampleBall[x][k[2]],
                              Vector(static_cast<float>(fluxSampleValue[x][k[0]]), 0),
                              Vector(static_cast<float>(fluxSampleValue[x][k[1]]), 0),
                              Vector(static_cast<float>(fluxSampleValue[x][k[2]]), 0));
  return r.x;
}

float Strategy::CalculateFlux(int x, Vector p) {
  if (x < 0 || x > MAX_FLUXES) return 0.0f;
  return fluxType[x] == 2 ? FluxDelaunayValue(x, p) : Flux9x7Value(x, p);
}

Vector Strategy::interpolate_2009(Vector p, Vector pointA, Vector pointB, Vector pointC, Vector valueA,
                                  Vector valueB, Vector valueC) {
  Vector i = Line(pointA, p).getIntersection(Line(pointB, pointC));
  float ib = i.getDistanceTo(pointB), ic = i.getDistanceTo(pointC);
  // A degenerate sample triangle gives a zero sum; its term then weighs 0.
  float wI = ib + ic > 0 ? ib / (ib + ic) : 0.0f;
  Vector valueI = valueB + (valueC - valueB) * wI;
  float pa = p.getDistanceTo(pointA), pi = p.getDistanceTo(i);
  float wP = pa + pi > 0 ? pa / (pa + pi) : 0.0f;
  return valueA + (valueI - valueA) * wP;
}
