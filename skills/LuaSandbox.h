#ifndef SKILLS_LUASANDBOX_H
#define SKILLS_LUASANDBOX_H

#include <cstddef>
#include <string>

struct lua_State;
struct lua_Debug;

// A Lua 5.1 interpreter for numeric expressions of behaviour files. It can
// compute and read strings but not load code, touch files, the OS or output;
// each evaluation is bounded in instructions and memory, and any failure
// reads as 0.
class LuaSandbox {
 public:
  static const long MAX_INSTRUCTIONS = 1000000;
  static const std::size_t MAX_MEMORY = 8u << 20;

  enum class Result { Value, NoValue, Error };

  LuaSandbox();
  ~LuaSandbox();
  LuaSandbox(const LuaSandbox&) = delete;
  LuaSandbox& operator=(const LuaSandbox&) = delete;

  // Stores a global number; false when the interpreter refused it.
  bool setGlobal(const std::string& name, float value);
  // Evaluates "return " + expression. The last result counts; a result that
  // is not a number reads as 0. The stack is empty afterwards.
  float evaluate(const std::string& expression, Result* result = nullptr);

  int stackSize() const;
  lua_State* state() const { return L; }

 private:
  // Shared by every thread of the interpreter through the allocator's data.
  struct Budget {
    std::size_t used = 0;
    std::size_t limit = MAX_MEMORY;
    long instructions = 0;
  };

  static void* allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
  static int openLibraries(lua_State* L);
  static void countInstructions(lua_State* L, lua_Debug* ar);

  Budget budget;
  lua_State* L = nullptr;
};

#endif
