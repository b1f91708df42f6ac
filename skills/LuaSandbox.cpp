/*
 * Runs Lua expressions under a memory and an instruction budget and hands back one float. The
 * constructor opens the state with the budget as allocator data, loads three libraries and strips
 * globals from them; setGlobal() then supplies values, and evaluate() compiles and runs an
 * expression. The allocator and the count hook reach the same budget through that data pointer. If
 * construction fails, L stays null and later calls report failure instead of running.
 */
#include "skills/LuaSandbox.h"

#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Everything of the base library that loads code, reaches other
// environments or writes output.
const char* const kRemovedGlobals[] = {"dofile",  "loadfile", "load",    "loadstring",     "require", "module",
                                       "getfenv", "setfenv",  "newproxy", "collectgarbage", "print"};

const int kHookStep = 1000;


struct GlobalArgs {
  const char* name;
  double value;
};

// Runs under lua_cpcall, so a memory error while pushing the name comes back as a status instead
// of ending the process.
int storeGlobal(lua_State* L) {
  auto* args = static_cast<GlobalArgs*>(lua_touserdata(L, 1));
  lua_pushstring(L, args->name);
  lua_pushnumber(L, args->value);
  lua_settable(L, LUA_GLOBALSINDEX);
  return 0;
}

}  // namespace

void* LuaSandbox::allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* memory = static_cast<Budget*>(ud);
  if (nsize == 0) {
    std::free(ptr);
    memory->used -= osize;
    return nullptr;
  }
  // Only growth is refused here, since Lua 5.1 assumes that shrinking a block succeeds. With used
  // at 100, a block going from 40 to 64 bytes is checked as 124.
  if (nsize > osize && memory->used - osize + nsize > memory->limit) return nullptr;
  void* block = std::realloc(ptr, nsize);
  // A failed realloc leaves the old block alive, so the count changes only on success.
  if (block != nullptr) memory->used = memory->used - osize + nsize;
  return block;
}

// Counts instructions over all threads (coroutines inherit the hook). Once
// the budget is spent every further instruction fails, so an error caught by
// pcall inside the expression cannot buy more time.
void LuaSandbox::countInstructions(lua_State* L, lua_Debug* /*ar*/) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  Budget* budget = static_cast<Budget*>(ud);
  budget->instructions += kHookStep;
  // A thousand hook calls of 1000 reach 1000000, which still passes; the next call raises the
  // error.
  if (budget->instructions > MAX_INSTRUCTIONS) {
    lua_sethook(L, countInstructions, LUA_MASKCOUNT, 1);
    luaL_error(L, "instruction limit reached");
  }
}

int LuaSandbox::openLibraries(lua_State* L) {
  const luaL_Reg libs[] = {{"", luaopen_base}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_STRLIBNAME, luaopen_string}};
  for (const luaL_Reg& lib : libs) {
    lua_pushcfunction(L, lib.func);
    lua_pushstring(L, lib.name);
    lua_call(L, 1, 0);
  }
  // Has to follow the library calls, which define these names.
  for (const char* name : kRemovedGlobals) {
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
  }
  return 0;
}

LuaSandbox::LuaSandbox() {
  L = lua_newstate(&LuaSandbox::allocate, &budget);
  if (L == nullptr) return;
  if (lua_cpcall(L, &LuaSandbox::openLibraries, nullptr) != 0) {
    lua_close(L);
    L = nullptr;
  }
}

LuaSandbox::~LuaSandbox() {
  if (L != nullptr) lua_close(L);
}

bool LuaSandbox::setGlobal(const std::string& name, float value) {
  if (L == nullptr) return false;
  GlobalArgs args{name.c_str(), static_cast<double>(value)};
  bool ok = lua_cpcall(L, storeGlobal, &args) == 0;
  lua_settop(L, 0);
  return ok;
}

float LuaSandbox::evaluate(const std::string& expression, Result* result) {
  Result status = Result::Error;
  float value = 0;
  if (L != nullptr) {
    lua_settop(L, 0);
    std::string code = "return " + expression;
    if (luaL_loadstring(L, code.c_str()) == 0) {
      // The budget restarts with every evaluation.
      budget.instructions = 0;
      lua_sethook(L, countInstructions, LUA_MASKCOUNT, kHookStep);
      int rc = lua_pcall(L, 0, LUA_MULTRET, 0);
      lua_sethook(L, nullptr, 0, 0);
      if (rc == 0) {
        if (lua_gettop(L) == 0) {
          status = Result::NoValue;
        } else {
          status = Result::Value;
          // The top of the stack is the last result, so "1, 2" gives 2. A numeric string is
          // converted; nil or a table gives 0, still with status Value.
          value = static_cast<float>(lua_tonumber(L, -1));
        }
      }
    }
    lua_settop(L, 0);
  }
  if (result != nullptr) *result = status;
  return value;
}

int LuaSandbox::stackSize() const { return L != nullptr ? lua_gettop(L) : 0; }
