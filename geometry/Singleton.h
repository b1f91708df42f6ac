#ifndef GEOMETRY_SINGLETON_H
#define GEOMETRY_SINGLETON_H

// The one instance of a shared class, built on first use and destroyed at exit.
template <class T>
class Singleton {
 public:
  static T& getInstance() {
    static T instance;
    return instance;
  }

  Singleton() = delete;
};

#endif
