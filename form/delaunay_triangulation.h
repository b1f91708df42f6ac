#ifndef FORM_DELAUNAY_TRIANGULATION_H
#define FORM_DELAUNAY_TRIANGULATION_H

#include <deque>
#include <map>
#include <memory>

#include "form/rcsc/Rect2D.h"
#include "form/rcsc/Vector2D.h"

// Delaunay triangulation of a set of points, built by incremental insertion
// with edge flips inside a large enclosing triangle, then searched for the
// triangle holding a point.
//
// Usage: createInitialTriangle(rect), addVertex(...) for every point, compute().
// Vertex id k is the k-th added point.
class DelaunayTriangulation {
 public:
  static constexpr double EPSILON_ = 1e-5;

  class Triangle;

  class Vertex {
   public:
    Vertex() = default;
    Vertex(int id, const rcsc::Vector2D& pos) : id_(id), pos_(pos) {}
    virtual ~Vertex() = default;
    Vertex(const Vertex&) = default;
    Vertex& operator=(const Vertex&) = default;

    int id() const { return id_; }
    const rcsc::Vector2D& pos() const { return pos_; }

   private:
    int id_ = 0;
    rcsc::Vector2D pos_;
  };

  class Edge {
   public:
    Edge(int id, const Vertex* v0, const Vertex* v1) : id_(id), vertices_{v0, v1} {}

    int id() const { return id_; }
    const Vertex* vertex(int i) const { return vertices_[i]; }
    Triangle* triangle(int i) const { return triangles_[i]; }
    bool hasVertex(const Vertex* v) const { return vertices_[0] == v || vertices_[1] == v; }
    // The triangle on the other side of t, or none.
    Triangle* otherTriangle(const Triangle* t) const {
      return triangles_[0] == t ? triangles_[1] : triangles_[1] == t ? triangles_[0] : nullptr;
    }

    // Fills the first free slot; nothing when t is already attached or both are taken.
    void setTriangle(Triangle* t);
    void removeTriangle(const Triangle* t);

   private:
    int id_;
    const Vertex* vertices_[2];
    Triangle* triangles_[2] = {nullptr, nullptr};
  };

  class Triangle {
   public:
    // Attaches itself to the three edges; its vertices are e0's two ends and
    // the end of e1 that is not on e0.
    Triangle(int id, Edge* e0, Edge* e1, Edge* e2);
    Triangle(const Triangle&) = delete;
    Triangle& operator=(const Triangle&) = delete;

    int id() const { return id_; }
    const Vertex* vertex(int i) const { return vertices_[i]; }
    Edge* edge(int i) const { return edges_[i]; }
    const rcsc::Vector2D& circumcenter() const { return circumcenter_; }
    double circumradius() const { return circumradius_; }
    bool hasVertex(const Vertex* v) const { return vertices_[0] == v || vertices_[1] == v || vertices_[2] == v; }
    // The vertex not on e, or none.
    const Vertex* vertexOpposite(const Edge* e) const;
    // The edge joining a and b, searched in slot order, or none.
    Edge* edgeJoining(const Vertex* a, const Vertex* b) const;
    // Detaches the triangle from its three edges.
    void detach();

   private:
    int id_;
    const Vertex* vertices_[3];
    Edge* edges_[3];
    rcsc::Vector2D circumcenter_;
    double circumradius_;
  };

  using EdgeMap = std::map<int, std::unique_ptr<Edge>>;
  using TriangleMap = std::map<int, std::unique_ptr<Triangle>>;

  DelaunayTriangulation() = default;
  ~DelaunayTriangulation();
  DelaunayTriangulation(const DelaunayTriangulation&) = delete;
  DelaunayTriangulation& operator=(const DelaunayTriangulation&) = delete;

  void clear();
  void createInitialTriangle(const rcsc::Rect2D& rect);
  // Encloses the bounding rectangle of the added vertices, widened by 1 m,
  // and keeps the vertices.
  void createInitialTriangle();

  int addVertex(const rcsc::Vector2D& p);
  int addVertex(double x, double y) { return addVertex(rcsc::Vector2D(x, y)); }

  void compute();
  // True when the last compute() stopped at a vertex outside the initial triangle.
  bool stoppedEarly() const { return stoppedEarly_; }

  // 0: no triangle holds p; 1: p strictly inside *out; 2: p on an edge of *out.
  int findTriangleContains(const rcsc::Vector2D& p, Triangle** out) const;
  const Triangle* findTriangleContains(const rcsc::Vector2D& p) const;
  const Vertex* findNearestVertex(const rcsc::Vector2D& p) const;
  const Vertex* getVertex(int id) const;

  const Vertex* initialVertex(int i) const { return &initialVertices[i]; }
  const std::deque<Vertex>& getVertices() const { return vertices; }
  const EdgeMap& getEdges() const { return edges; }
  const TriangleMap& getTriangles() const { return triangles; }

  void removeInitialVertices();
  void updateContainedVertex(const Vertex* v, Triangle* t);
  bool updateOnlineVertex(const Vertex* v, Triangle* t);
  void legalizeEdge(Triangle* t, const Vertex* v, Edge* e);

 private:
  Edge* createEdge(const Vertex* v0, const Vertex* v1);
  Triangle* createTriangle(Edge* e0, Edge* e1, Edge* e2);
  void removeTriangle(Triangle* t);
  void removeEdge(Edge* e);
  // The triangle with that id if it still exists (a flip may have replaced it).
  Triangle* liveTriangle(int id) const;
  void buildInitialTriangle(const rcsc::Rect2D& rect);

  int edgeCount = 0;
  int triangleCount = 0;
  Vertex initialVertices[3];
  // A deque keeps every vertex at its address while more are appended.
  std::deque<Vertex> vertices;
  EdgeMap edges;
  TriangleMap triangles;
  bool stoppedEarly_ = false;
};

#endif
