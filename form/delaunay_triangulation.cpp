/*
 * Inserts points one by one into a mesh of triangles and keeps it Delaunay. compute() asks
 * findTriangleContains() where a vertex falls, splits that triangle (and its neighbour when the
 * vertex lies on a shared edge), and legalizeEdge() then flips edges outward from the new vertex.
 * The id maps own edges and triangles, which refer to each other by raw pointer. So an edge slot
 * must be freed before a new triangle takes it, and triangles must go before the edges they point
 * at. Anything touching the three enclosing corners is stripped at the end.
 */
#include "form/delaunay_triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <vector>

#include "form/rcsc/Triangle2D.h"

namespace {

const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Every diagnostic starts with the place that reports it.
#define DT_REPORT std::cerr << baseName(__FILE__) << ":" << __LINE__

// Holds a reference, so it must be printed in the same statement that builds it.
struct P {
  const rcsc::Vector2D& v;
};
std::ostream& operator<<(std::ostream& os, P p) { return os << "(" << p.v.x << ", " << p.v.y << ")"; }

using DT = DelaunayTriangulation;

void dumpEdge(const char* label, const DT::Edge* e) {
  std::cerr << "  " << label << " " << e->id() << ": " << P{e->vertex(0)->pos()} << " - " << P{e->vertex(1)->pos()}
            << "\n";
}

void dumpTriangle(const DT::Triangle* t) {
  std::cerr << "  triangle " << t->id() << ": " << P{t->vertex(0)->pos()} << " " << P{t->vertex(1)->pos()} << " "
            << P{t->vertex(2)->pos()} << "\n";
  for (int i = 0; i < 3; ++i) dumpEdge("edge", t->edge(i));
}

// Twice the signed area of a, b, p: positive when they turn counter-clockwise, e.g. (0,0), (1,0),
// (0,1) gives 1.
double cross(const rcsc::Vector2D& a, const rcsc::Vector2D& b, const rcsc::Vector2D& p) {
  return (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
}

// Whether p, already known to be (nearly) collinear with a and b, lies on the
// segment a-b. The box test alone misses points a hair off a horizontal or
// vertical edge (the product across the edge is then positive), which would
// leave them in no triangle at all; the projection onto the edge catches them.
bool between(const rcsc::Vector2D& a, const rcsc::Vector2D& b, const rcsc::Vector2D& p) {
  // For a=(0,0), b=(10,0), p=(5,1e-7) the y product is 1e-14, so this test fails; below, along is
  // 50, within 0 to 100, and p is accepted.
  if ((a.x - p.x) * (b.x - p.x) <= 0.0 && (a.y - p.y) * (b.y - p.y) <= 0.0) return true;
  double along = (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y);
  return along >= 0.0 && along <= a.dist2(b);
}

// Tests the infinite line through e, not the segment. The tolerance applies to an area, so the
// allowed distance shrinks with edge length: for an edge 100 long it is 1e-7.
bool collinear(const DT::Edge* e, const rcsc::Vector2D& p) {
  return std::fabs(cross(e->vertex(0)->pos(), e->vertex(1)->pos(), p)) <= DT::EPSILON_;
}

}  // namespace

// --- Edge -------------------------------------------------------------------

void DT::Edge::setTriangle(Triangle* t) {
  if (triangles_[0] == t || triangles_[1] == t) return;
  if (!triangles_[0]) {
    triangles_[0] = t;
  } else if (!triangles_[1]) {
    triangles_[1] = t;
  }
}

void DT::Edge::removeTriangle(const Triangle* t) {
  if (triangles_[0] == t) triangles_[0] = nullptr;
  if (triangles_[1] == t) triangles_[1] = nullptr;
}

// --- Triangle ---------------------------------------------------------------

DT::Triangle::Triangle(int id, Edge* e0, Edge* e1, Edge* e2) : id_(id), edges_{e0, e1, e2} {
  e0->setTriangle(this);
  e1->setTriangle(this);
  e2->setTriangle(this);
  vertices_[0] = e0->vertex(0);
  vertices_[1] = e0->vertex(1);
  // Requires e0 and e1 to share one end. With e0 = A-B and e1 = C-A, vertex(0) of e1 is C, which
  // is not on e0, so C becomes the third vertex.
  vertices_[2] = e0->hasVertex(e1->vertex(0)) ? e1->vertex(1) : e1->vertex(0);
  circumcenter_ = rcsc::Triangle2D::circumcenter(vertices_[0]->pos(), vertices_[1]->pos(), vertices_[2]->pos());
  // Collinear vertices have no circle: an infinite radius means the cheap
  // bounding-square skip never drops the triangle.
  circumradius_ = circumcenter_.isValid() ? circumcenter_.dist(vertices_[0]->pos())
                                          : std::numeric_limits<double>::infinity();
}

const DT::Vertex* DT::Triangle::vertexOpposite(const Edge* e) const {
  for (const Vertex* v : vertices_) {
    if (!e->hasVertex(v)) return v;
  }
  return nullptr;
}

DT::Edge* DT::Triangle::edgeJoining(const Vertex* a, const Vertex* b) const {
  for (Edge* e : edges_) {
    if (e->hasVertex(a) && e->hasVertex(b)) return e;
  }
  return nullptr;
}

void DT::Triangle::detach() {
  for (Edge* e : edges_) e->removeTriangle(this);
}

// --- DelaunayTriangulation --------------------------------------------------

DT::~DelaunayTriangulation() { clear(); }

// Invalidates every pointer to a vertex, edge or triangle handed out earlier. Ids start again from
// 0.
void DT::clear() {
  triangles.clear();
  edges.clear();
  vertices.clear();
  edgeCount = 0;
  triangleCount = 0;
  stoppedEarly_ = false;
}

// Ids only grow until clear(), so an id kept across a deletion can't come to mean another edge;
// createTriangle() works the same way.
DT::Edge* DT::createEdge(const Vertex* v0, const Vertex* v1) {
  int id = edgeCount++;
  Edge* e = new Edge(id, v0, v1);
  edges[id].reset(e);
  return e;
}

DT::Triangle* DT::createTriangle(Edge* e0, Edge* e1, Edge* e2) {
  int id = triangleCount++;
  Triangle* t = new Triangle(id, e0, e1, e2);
  triangles[id].reset(t);
  return t;
}

// Detaching comes first, or the three edges would keep pointers to a deleted triangle. A null t is
// accepted, which lets callers pass an empty edge slot or a missing neighbour.
void DT::removeTriangle(Triangle* t) {
  if (!t) return;
  t->detach();
  triangles.erase(t->id());
}

// Triangles using e must be removed beforehand, since their later detach() would write through a
// deleted edge.
void DT::removeEdge(Edge* e) {
  if (e) edges.erase(e->id());
}

DT::Triangle* DT::liveTriangle(int id) const {
  auto it = triangles.find(id);
  return it == triangles.end() ? nullptr : it->second.get();
}

void DT::buildInitialTriangle(const rcsc::Rect2D& rect) {
  rcsc::Vector2D c = rect.center();
  // Places the corners far outside the rectangle. A 10 by 6 rectangle centred on (0,0) gives a =
  // 100 * max(6, 4) = 600 and corners (600,0), (0,600), (-600,-600). The + 1.0 keeps the triangle
  // from collapsing when the rectangle has no size.
  double a = 100.0 * std::max(rect.length() * 0.5 + 1.0, rect.width() * 0.5 + 1.0);
  // Negative ids keep these corners apart from added vertices, whose ids start at 0.
  initialVertices[0] = Vertex(-1, rcsc::Vector2D(c.x + a, c.y));
  initialVertices[1] = Vertex(-2, rcsc::Vector2D(c.x, c.y + a));
  initialVertices[2] = Vertex(-3, rcsc::Vector2D(c.x - a, c.y - a));
  Edge* e0 = createEdge(&initialVertices[0], &initialVertices[1]);
  Edge* e1 = createEdge(&initialVertices[1], &initialVertices[2]);
  Edge* e2 = createEdge(&initialVertices[2], &initialVertices[0]);
  createTriangle(e0, e1, e2);
}

void DT::createInitialTriangle(const rcsc::Rect2D& rect) {
  clear();
  buildInitialTriangle(rect);
}

void DT::createInitialTriangle() {
  std::deque<Vertex> kept;
  // clear() would drop the vertices too, so they are moved aside and back. Swapping deques leaves
  // the elements at their addresses.
  kept.swap(vertices);
  clear();
  vertices.swap(kept);
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  if (!vertices.empty()) {
    minX = maxX = vertices.front().pos().x;
    minY = maxY = vertices.front().pos().y;
    for (const Vertex& v : vertices) {
      minX = std::min(minX, v.pos().x);
      maxX = std::max(maxX, v.pos().x);
      minY = std::min(minY, v.pos().y);
      maxY = std::max(maxY, v.pos().y);
    }
  }
  buildInitialTriangle(rcsc::Rect2D(rcsc::Vector2D(minX - 1.0, minY - 1.0), maxX - minX + 2.0, maxY - minY + 2.0));
}

int DT::addVertex(const rcsc::Vector2D& p) {
  int id = static_cast<int>(vertices.size());
  vertices.emplace_back(id, p);
  return id;
}

const DT::Vertex* DT::getVertex(int id) const {
  if (id < 0 || id >= static_cast<int>(vertices.size())) return nullptr;
  return &vertices[id];
}

// Scans in ascending id order and stops at the first match, so a point on a shared edge reports
// the neighbour with the lower id.
int DT::findTriangleContains(const rcsc::Vector2D& p, Triangle** out) const {
  for (const auto& entry : triangles) {
    Triangle* t = entry.second.get();
    const rcsc::Vector2D& cc = t->circumcenter();
    double r = t->circumradius();
    // A point outside the square around the circumcircle can't be in the triangle, which saves the
    // three cross products.
    if (std::fabs(cc.x - p.x) > r || std::fabs(cc.y - p.y) > r) continue;

    const rcsc::Vector2D& a = t->vertex(0)->pos();
    const rcsc::Vector2D& b = t->vertex(1)->pos();
    const rcsc::Vector2D& c = t->vertex(2)->pos();

    double dab = cross(a, b, p);
    if (std::fabs(dab) <= EPSILON_) {
      if (between(a, b, p)) {
        if (out) *out = t;
        return 2;
      }
      // On the line of a-b but beyond its ends means outside the triangle, so the other two edges
      // need no test.
      continue;
    }
    double dbc = cross(b, c, p);
    if (std::fabs(dbc) <= EPSILON_) {
      if (between(b, c, p)) {
        if (out) *out = t;
        return 2;
      }
      continue;
    }
    double dca = cross(c, a, p);
    if (std::fabs(dca) <= EPSILON_) {
      if (between(c, a, p)) {
        if (out) *out = t;
        return 2;
      }
      continue;
    }
    // Triangles are built without a fixed winding, so three equal signs of either kind mean
    // inside.
    if ((dab > 0.0 && dbc > 0.0 && dca > 0.0) || (dab < 0.0 && dbc < 0.0 && dca < 0.0)) {
      if (out) *out = t;
      return 1;
    }
  }
  if (out) *out = nullptr;
  return 0;
}

const DT::Triangle* DT::findTriangleContains(const rcsc::Vector2D& p) const {
  Triangle* t = nullptr;
  findTriangleContains(p, &t);
  return t;
}

const DT::Vertex* DT::findNearestVertex(const rcsc::Vector2D& p) const {
  const Vertex* best = nullptr;
  // This is a squared distance: a vertex about 3162 or farther away is not considered, and the
  // result is null when none is nearer. On a tie the lowest id wins.
  double bestDist2 = 1e7;
  for (const Vertex& v : vertices) {
    double d2 = v.pos().dist2(p);
    if (d2 < bestDist2) {
      bestDist2 = d2;
      best = &v;
    }
  }
  return best;
}

void DT::compute() {
  stoppedEarly_ = false;
  // Fewer than three points form no triangle, so the enclosing one is just taken away.
  if (vertices.size() < 3) {
    removeInitialVertices();
    return;
  }
  if (triangles.empty() || triangles.size() > 3) createInitialTriangle();

  int count = 0;
  for (const Vertex& v : vertices) {
    ++count;
    Triangle* t = nullptr;
    int found = findTriangleContains(v.pos(), &t);
    if (found == 0 || !t) {
      DT_REPORT << " compute()"
                << " illegal vertex. over initial triangle region." << std::endl;
      // Returning here leaves the enclosing corners and the vertices inserted so far in the mesh.
      stoppedEarly_ = true;
      return;
    }
    if (found == 1) {
      updateContainedVertex(&v, t);
    } else if (!updateOnlineVertex(&v, t)) {
      DT_REPORT << " illegal vertex. index=" << count << std::endl;
    }
  }
  removeInitialVertices();
}

// Replaces t by three triangles that meet at v, one for each old edge. spokes[i] runs from v to
// t's vertex i, so the pair {1, 2} closes the old edge 1-2 with spokes 1 and 2.
void DT::updateContainedVertex(const Vertex* v, Triangle* t) {
  Edge* spokes[3];
  for (int i = 0; i < 3; ++i) spokes[i] = createEdge(v, t->vertex(i));

  static const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  int created[3];
  Edge* oldEdges[3];
  for (int k = 0; k < 3; ++k) {
    int i = pairs[k][0], j = pairs[k][1];
    Edge* old = t->edgeJoining(t->vertex(i), t->vertex(j));
    old->removeTriangle(t);
    Triangle* nt = createTriangle(old, spokes[i], spokes[j]);
    if (!nt->circumcenter().isValid()) {
      DT_REPORT << " updateContainedVertex() detect illegal vertex\n";
      dumpTriangle(nt);
      std::cerr << std::flush;
    }
    // Ids are kept instead of pointers because a flip deletes triangles; liveTriangle() turns a
    // vanished id into null, which legalizeEdge() ignores.
    created[k] = nt->id();
    oldEdges[k] = old;
  }
  // t has to live until here, as the loop reads its vertices and edges. Its edges have already let
  // go of it, and detaching again does no harm.
  removeTriangle(t);
  for (int k = 0; k < 3; ++k) legalizeEdge(liveTriangle(created[k]), v, oldEdges[k]);
}

// Splits the edge under v: t becomes two triangles, and so does the neighbour u across that edge,
// if there is one.
bool DT::updateOnlineVertex(const Vertex* v, Triangle* t) {
  Edge* online = nullptr;
  int hits = 0;
  for (int i = 0; i < 3; ++i) {
    if (collinear(t->edge(i), v->pos())) {
      if (!online) online = t->edge(i);
      ++hits;
    }
  }
  // Two edge lines meet at a corner, so two hits mean v practically coincides with an existing
  // vertex, as when the same point is added twice, or that t is nearly flat. Splitting would
  // create triangles without area.
  if (hits >= 2) {
    DT_REPORT << " ***ERROR*** updateOnlineVertex()."
              << " detect the same vertex in old triangle=" << P{t->vertex(0)->pos()} << " "
              << P{t->vertex(1)->pos()} << " " << P{t->vertex(2)->pos()} << " illegal_vertex=" << P{v->pos()}
              << std::endl;
    return false;
  }
  if (!online) {
    DT_REPORT << " ***ERROR*** updateOnlineVertex()."
              << " failed to find online edge."
              << " illegal_vertex=" << P{v->pos()} << std::endl;
    return false;
  }

  const Vertex* o = t->vertexOpposite(online);
  if (!o) {
    DT_REPORT << " updateOnlineVertex()."
              << " failed to find vertex of tri." << std::endl;
    return false;
  }
  // Null when the edge lies on the outer border; then slots 2 and 3 of created stay at -1 and are
  // skipped below.
  Triangle* u = online->otherTriangle(t);
  const Vertex* o2 = nullptr;
  if (u) {
    o2 = u->vertexOpposite(online);
    if (!o2) {
      DT_REPORT << " updateOnliePoint()."
                << " failed to find vertex of adjacent." << std::endl;
      return false;
    }
  }

  // spokes[k] ends at online's vertex k and is shared by the new triangles on both sides, which
  // makes them neighbours.
  Edge* spokes[2] = {createEdge(v, online->vertex(0)), createEdge(v, online->vertex(1))};
  Edge* m = createEdge(v, o);

  int created[4] = {-1, -1, -1, -1};
  Edge* oldEdges[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    Edge* old = t->edgeJoining(online->vertex(k), o);
    old->removeTriangle(t);
    Triangle* nt = createTriangle(old, spokes[k], m);
    if (!nt->circumcenter().isValid()) {
      DT_REPORT << " updateOnlineVertex() detect illegal vertex normal.\n";
      dumpTriangle(nt);
      std::cerr << "  vertex: " << P{v->pos()} << "\n";
      dumpEdge("old edge", old);
      dumpEdge("new edge", spokes[k]);
      dumpEdge("new edge", m);
      std::cerr << std::flush;
    }
    created[k] = nt->id();
    oldEdges[k] = old;
  }

  if (u) {
    Edge* m2 = createEdge(v, o2);
    for (int k = 0; k < 2; ++k) {
      Edge* old = u->edgeJoining(online->vertex(k), o2);
      // The old edge must give up u's slot for the new triangle to take it.
      old->removeTriangle(u);
      Triangle* nt = createTriangle(old, spokes[k], m2);
      if (!nt->circumcenter().isValid()) {
        DT_REPORT << " updateOnlineVertex() detect illegal vertex adjacent\n";
        dumpTriangle(nt);
        std::cerr << std::flush;
      }
      created[2 + k] = nt->id();
      oldEdges[2 + k] = old;
    }
  }

  // The triangles go before the edge, because detaching them still writes to online.
  removeTriangle(t);
  removeTriangle(u);
  removeEdge(online);

  for (int k = 0; k < 4; ++k) {
    if (created[k] >= 0) legalizeEdge(liveTriangle(created[k]), v, oldEdges[k]);
  }
  return true;
}

// Expects t to contain v and e to be t's edge opposite v. If v lies inside the circumcircle of the
// triangle u beyond e, the shared edge e is replaced by the other diagonal, from v to u's far
// vertex.
void DT::legalizeEdge(Triangle* t, const Vertex* v, Edge* e) {
  if (!t || !e) return;
  Triangle* u = e->otherTriangle(t);
  if (!u) return;
  // An invalid circumcentre is infinitely far away, so a degenerate u is
  // never flipped here.
  if (!(v->pos().dist2(u->circumcenter()) < u->circumradius() * u->circumradius())) return;

  const Vertex* o = u->vertexOpposite(e);
  if (!o) return;

  Edge* a[2];
  Edge* b[2];
  int na = 0, nb = 0;
  for (int i = 0; i < 3; ++i) {
    if (t->edge(i) != e && na < 2) a[na++] = t->edge(i);
    if (u->edge(i) != e && nb < 2) b[nb++] = u->edge(i);
  }
  if (na != 2 || nb != 2) return;
  for (int k = 0; k < 2; ++k) {
    a[k]->removeTriangle(t);
    b[k]->removeTriangle(u);
  }
  // Pairs the edges that share an end of e, so that each new triangle closes. With e = p-q, a[0] =
  // v-p and b = {q-o, o-p}, b[1] touches p and is swapped to the front.
  if (b[1]->hasVertex(a[0]->vertex(0)) || b[1]->hasVertex(a[0]->vertex(1))) std::swap(b[0], b[1]);

  Edge* f = createEdge(v, o);
  Triangle* nt[2];
  for (int k = 0; k < 2; ++k) {
    nt[k] = createTriangle(f, a[k], b[k]);
    if (!nt[k]->circumcenter().isValid()) {
      DT_REPORT << " legalizeEdge() detect illegal vertex \n";
      dumpTriangle(nt[k]);
      std::cerr << std::flush;
    }
  }
  int ids[2] = {nt[0]->id(), nt[1]->id()};

  removeTriangle(t);
  removeTriangle(u);
  removeEdge(e);

  // The flip puts u's two outer edges opposite v, so they need the same test; the edges in a end
  // at v and do not.
  legalizeEdge(liveTriangle(ids[0]), v, b[0]);
  legalizeEdge(liveTriangle(ids[1]), v, b[1]);
}

void DT::removeInitialVertices() {
  // Edges are collected first because removeEdge() erases from the map being walked.
  std::vector<Edge*> outer;
  for (const auto& entry : edges) {
    Edge* e = entry.second.get();
    for (const Vertex& iv : initialVertices) {
      // Compares addresses, not ids.
      if (e->hasVertex(&iv)) {
        outer.push_back(e);
        break;
      }
    }
  }
  for (Edge* e : outer) {
    // A triangle with two outer edges is deleted once: removing it empties its slot in the other
    // edge, which then passes null.
    removeTriangle(e->triangle(0));
    removeTriangle(e->triangle(1));
    removeEdge(e);
  }
}
