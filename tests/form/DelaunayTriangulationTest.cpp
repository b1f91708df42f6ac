/*
 * Exercises the Delaunay triangulation from raw points to point lookup. build lays the large
 * initial triangle, adds the vertices and runs compute, in that order; the tests then look at the
 * resulting triangles and edges, query containment and the nearest vertex, or read messages
 * captured from stderr. expectDelaunay is the shared check that accepts a valid result whichever
 * diagonal was picked among points on one circle. Vertex ids count up from 0 in insertion order,
 * while the initial triangle's corners have negative ids.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "form/delaunay_triangulation.h"
#include "form/rcsc/Triangle2D.h"

namespace {

using rcsc::Vector2D;
using DT = DelaunayTriangulation;

const rcsc::Rect2D kPitchRect(Vector2D(-60, -45), 120, 90);

void build(DT& dt, const std::vector<Vector2D>& points) {
  dt.createInitialTriangle(kPitchRect);
  for (const Vector2D& p : points) dt.addVertex(p);
  dt.compute();
}

// Vertex-id pairs of all edges, smaller id first.
std::set<std::pair<int, int>> edgeSet(const DT& dt) {
  std::set<std::pair<int, int>> out;
  for (const auto& e : dt.getEdges()) {
    int a = e.second->vertex(0)->id(), b = e.second->vertex(1)->id();
    out.insert({std::min(a, b), std::max(a, b)});
  }
  return out;
}

// Every triangle has its circumcircle free of other vertices, and each edge
// refers back to the triangles that use it.
void expectDelaunay(const DT& dt) {
  for (const auto& entry : dt.getTriangles()) {
    const DT::Triangle* t = entry.second.get();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(t->vertex(i)->id(), 0) << "initial vertex left in triangle " << t->id();
      const DT::Edge* e = t->edge(i);
      EXPECT_TRUE(e->triangle(0) == t || e->triangle(1) == t) << "edge " << e->id();
      EXPECT_EQ(dt.getEdges().count(e->id()), 1u);
    }
    for (const DT::Vertex& v : dt.getVertices()) {
      if (t->hasVertex(&v)) continue;
      // The slack of 1e-9 admits points on the circle itself, such as the fourth corner of a
      // square, where either diagonal is valid.
      EXPECT_GE(v.pos().dist(t->circumcenter()), t->circumradius() - 1e-9)
          << "vertex " << v.id() << " inside circle of triangle " << t->id();
    }
  }
}

TEST(DelaunayTriangulation, ThreePointsGiveOneTriangle) {
  DT dt;
  build(dt, {{0, 0}, {4, 0}, {0, 3}});
  ASSERT_EQ(dt.getTriangles().size(), 1u);
  EXPECT_EQ(dt.getEdges().size(), 3u);
  const DT::Triangle* t = dt.getTriangles().begin()->second.get();
  // The right angle is at (0, 0), so the centre is the midpoint of the hypotenuse from (4, 0) to
  // (0, 3) and the radius is half its length of 5.
  EXPECT_NEAR(t->circumcenter().x, 2.0, 1e-12);
  EXPECT_NEAR(t->circumcenter().y, 1.5, 1e-12);
  EXPECT_NEAR(t->circumradius(), 2.5, 1e-12);
  EXPECT_FALSE(dt.stoppedEarly());
}

TEST(DelaunayTriangulation, ConvexQuadrilateralTakesTheDelaunayDiagonal) {
  // A flat rhombus: only the short diagonal (vertices 2-3) is Delaunay,
  // whatever the insertion order.
  std::vector<std::vector<Vector2D>> orders = {{{-2, 0}, {2, 0}, {0, 1}, {0, -1}},
                                                {{0, 1}, {0, -1}, {-2, 0}, {2, 0}}};
  for (const auto& pts : orders) {
    DT dt;
    build(dt, pts);
    EXPECT_EQ(dt.getTriangles().size(), 2u);
    std::set<std::pair<int, int>> expected;
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) {
        // Of the six vertex pairs only the one joining the two points on the x axis is left out.
        // That long diagonal fails because the circle through (-2, 0), (2, 0) and (0, 1) has
        // centre (0, -1.5) and radius 2.5, and (0, -1) lies inside it.
        if (!(pts[i].y == 0 && pts[j].y == 0)) expected.insert({i, j});
      }
    }
    EXPECT_EQ(edgeSet(dt), expected);
    expectDelaunay(dt);
  }
}

// Result codes checked here: 0 outside the triangulation, 1 strictly inside a triangle, 2 on an
// edge or vertex. On 0 the pointer must be reset to null, so that a triangle from an earlier call
// does not linger in it.
TEST(DelaunayTriangulation, ContainmentResults) {
  DT dt;
  build(dt, {{-2, 0}, {2, 0}, {0, 1}, {0, -1}});
  ASSERT_EQ(dt.getTriangles().size(), 2u);
  // Taking the first entry as the smallest id relies on getTriangles() iterating in id order.
  int smallerId = dt.getTriangles().begin()->first;

  DT::Triangle* t = nullptr;
  // On the shared diagonal: the triangle with the smaller id.
  EXPECT_EQ(dt.findTriangleContains(Vector2D(0, 0.5), &t), 2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id(), smallerId);
  // Exactly on a vertex.
  EXPECT_EQ(dt.findTriangleContains(Vector2D(2, 0), &t), 2);
  EXPECT_TRUE(t->hasVertex(dt.getVertex(1)));
  // Strictly inside.
  EXPECT_EQ(dt.findTriangleContains(Vector2D(1, 0.1), &t), 1);
  EXPECT_TRUE(t->hasVertex(dt.getVertex(1)));
  EXPECT_EQ(dt.findTriangleContains(Vector2D(1, 0.1)), t);
  // Outside the hull: nothing, and the nearest sample instead.
  EXPECT_EQ(dt.findTriangleContains(Vector2D(3, 3), &t), 0);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(dt.findTriangleContains(Vector2D(3, 3)), nullptr);
  ASSERT_NE(dt.findNearestVertex(Vector2D(3, 3)), nullptr);
  EXPECT_EQ(dt.findNearestVertex(Vector2D(3, 3))->id(), 1);
  EXPECT_EQ(dt.findNearestVertex(Vector2D(-1.5, -5))->id(), 3);
  // Ties go to the first vertex; nothing beyond sqrt(1e7).
  EXPECT_EQ(dt.findNearestVertex(Vector2D(0, 0))->id(), 2);
  // The nearest vertex, (2, 0), is 3998 away, past the limit of about 3162.
  EXPECT_EQ(dt.findNearestVertex(Vector2D(4000, 0)), nullptr);
  EXPECT_EQ(dt.getVertex(-1), nullptr);
  EXPECT_EQ(dt.getVertex(4), nullptr);
  EXPECT_EQ(dt.getVertex(3)->pos(), Vector2D(0, -1));
}

TEST(DelaunayTriangulation, PointAHairOffAnAxisParallelEdgeIsFound) {
  DT dt;
  build(dt, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}});
  DT::Triangle* t = nullptr;
  // An offset of 1e-12 still counts as on the edge and gives 2, while the 0.001 used below is
  // already outside and gives 0.
  for (Vector2D p : {Vector2D(2, 1e-12), Vector2D(2, 4 - 1e-12), Vector2D(1e-12, 1), Vector2D(2, 0)}) {
    EXPECT_EQ(dt.findTriangleContains(p, &t), 2) << p.x << "," << p.y;
  }
  // (5, 0) is on the line through the bottom edge but past its end at x = 4.
  EXPECT_EQ(dt.findTriangleContains(Vector2D(5, 0), &t), 0);
  EXPECT_EQ(dt.findTriangleContains(Vector2D(2, -0.001), &t), 0);
}

TEST(DelaunayTriangulation, DuplicatePointIsReportedAndSkipped) {
  DT dt;
  testing::internal::CaptureStderr();
  build(dt, {{0, 0}, {4, 0}, {4, 4}, {4, 0}, {0, 4}});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" detect the same vertex in old triangle="), std::string::npos) << err;
  EXPECT_NE(err.find("delaunay_triangulation.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find(" illegal vertex. index=4\n"), std::string::npos) << err;
  EXPECT_NE(err.find(" illegal_vertex=(4, 0)"), std::string::npos) << err;
  EXPECT_FALSE(dt.stoppedEarly());
  // The skipped point leaves the four corners of a square, hence two triangles. (1, 2) lies on
  // neither diagonal, so the lookup below gives 1 whichever was chosen.
  EXPECT_EQ(dt.getTriangles().size(), 2u);
  expectDelaunay(dt);
  DT::Triangle* t = nullptr;
  EXPECT_EQ(dt.findTriangleContains(Vector2D(1, 2), &t), 1);
}

TEST(DelaunayTriangulation, InitialTriangleOverThePitchRectangle) {
  DT dt;
  dt.createInitialTriangle(kPitchRect);
  EXPECT_EQ(dt.initialVertex(0)->pos(), Vector2D(6100, 0));
  EXPECT_EQ(dt.initialVertex(1)->pos(), Vector2D(0, 6100));
  EXPECT_EQ(dt.initialVertex(2)->pos(), Vector2D(-6100, -6100));
  EXPECT_EQ(dt.initialVertex(0)->id(), -1);
  EXPECT_EQ(dt.initialVertex(2)->id(), -3);
  EXPECT_EQ(dt.getTriangles().size(), 1u);
  EXPECT_EQ(dt.getEdges().size(), 3u);
}

TEST(DelaunayTriangulation, CollinearPointsHaveNoCircumcentre) {
  EXPECT_FALSE(rcsc::Triangle2D::circumcenter({0, 0}, {1, 0}, {2, 0}).isValid());
  EXPECT_FALSE(rcsc::Triangle2D::circumcenter({1, 1}, {2, 2}, {-3, -3}).isValid());
  Vector2D c = rcsc::Triangle2D::circumcenter({0, 0}, {2, 0}, {0, 2});
  EXPECT_TRUE(c.isValid());
  EXPECT_EQ(c, Vector2D(1, 1));
}

TEST(DelaunayTriangulation, PointOutsideTheInitialTriangleStopsCompute) {
  DT dt;
  testing::internal::CaptureStderr();
  // (7000, 7000) lies beyond the initial triangle's side x + y = 6100. Unlike a duplicate, which
  // is skipped, such a point ends compute() and sets stoppedEarly().
  build(dt, {{0, 0}, {1, 0}, {7000, 7000}, {0, 1}});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" compute() illegal vertex. over initial triangle region."), std::string::npos) << err;
  EXPECT_TRUE(dt.stoppedEarly());
}

TEST(DelaunayTriangulation, ComputeWithoutInitialTriangleKeepsTheVertices) {
  DT dt;
  std::vector<Vector2D> pts = {{10, 10}, {14, 10}, {12, 13}, {12, 11}};
  for (const auto& p : pts) dt.addVertex(p);
  dt.compute();
  EXPECT_FALSE(dt.stoppedEarly());
  EXPECT_EQ(dt.getVertices().size(), 4u);
  // The fourth point lies inside the triangle of the other three and splits it into 3.
  EXPECT_EQ(dt.getTriangles().size(), 3u);
  expectDelaunay(dt);
}

TEST(DelaunayTriangulation, RandomPointsWithPointsOnEdges) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-15.0, 15.0);
  std::vector<Vector2D> pts;
  for (int i = 0; i < 150; ++i) pts.push_back({std::round(coord(rng) * 4) / 4, std::round(coord(rng) * 4) / 4});
  // Remove duplicates (grid rounding) so that every point is inserted.
  std::sort(pts.begin(), pts.end(), [](const Vector2D& a, const Vector2D& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  // unique drops only neighbouring equals, hence the sort before it; the shuffle afterwards makes
  // the insertion order irregular again.
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  std::shuffle(pts.begin(), pts.end(), rng);
  // Points on the grid are often collinear, so many land on existing edges.
  DT dt;
  testing::internal::CaptureStderr();
  build(dt, pts);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  expectDelaunay(dt);
  // Every point of the hull's interior is found, also a hair off an edge.
  for (double x = -10; x <= 10; x += 0.37) {
    for (double y = -10; y <= 10; y += 0.41) {
      EXPECT_NE(dt.findTriangleContains(Vector2D(x, y)), nullptr) << x << "," << y;
    }
  }
}

}  // namespace
