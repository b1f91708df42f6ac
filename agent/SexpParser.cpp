#include "agent/SexpParser.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// Bytes that end an atom, looked up at one load per byte. NUL is here as the copy's terminator;
// a NUL inside the text is atom text, told apart by its position.
constexpr std::array<bool, 256> atomStops() {
  std::array<bool, 256> t{};
  for (unsigned char c : {'(', ')', ' ', '\t', '\r', '\n', '\0'}) t[c] = true;
  return t;
}
constexpr std::array<bool, 256> kAtomStop = atomStops();

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

const char* SexpParser::errorText(Error e) {
  switch (e) {
    case OK:
      return "no error";
    case EMPTY:
      return "empty text";
    case UNBALANCED:
      return "unbalanced parentheses";
    case TOO_DEEP:
      return "nesting too deep";
  }
  return "unknown error";
}

Sexp* SexpParser::newNode(Sexp::Kind kind) {
  pool.push_back(Sexp{kind, nullptr, 0, nullptr, nullptr});
  return &pool.back();
}

const Sexp* SexpParser::parse(const std::string& text) { return parse(text.data(), text.size()); }

const Sexp* SexpParser::parse(const char* text, std::size_t length) {
  // Atoms are NUL-terminated in place in our own copy of the text.
  buffer.resize(length + 1);
  if (length) std::memcpy(buffer.data(), text, length);
  buffer[length] = '\0';
  char* s = buffer.data();

  // Every node but the root starts at a distinct byte, so this bound keeps the pool from
  // moving while we hold pointers into it.
  pool.clear();
  // Doubling: a game's messages grow the pool a few times at the start, not at every new longest one.
  if (pool.capacity() < length + 1) pool.reserve(std::max(length + 1, 2 * pool.capacity()));

  Sexp* root = newNode(Sexp::LIST);
  Sexp* open[MAX_DEPTH + 1];  // open lists, root at 0
  Sexp* last[MAX_DEPTH + 1];  // last child appended to each open list
  int depth = 0;
  open[0] = root;
  last[0] = nullptr;

  auto append = [&](Sexp* node) {
    if (last[depth])
      last[depth]->next = node;
    else
      open[depth]->child = node;
    last[depth] = node;
  };
  // A bracket opens or closes a list at the current depth; false when it may not (lastError says why).
  auto openList = [&]() {
    if (depth == MAX_DEPTH) {
      lastError = TOO_DEEP;
      return false;
    }
    Sexp* list = newNode(Sexp::LIST);
    append(list);
    ++depth;
    open[depth] = list;
    last[depth] = nullptr;
    return true;
  };
  auto closeList = [&]() {
    if (depth == 0) {
      lastError = UNBALANCED;
      return false;
    }
    --depth;
    return true;
  };

  std::size_t i = 0;
  while (i < length) {
    const char c = s[i];
    if (isBlank(c)) {
      ++i;
    } else if (c == '(') {
      if (!openList()) return nullptr;
      ++i;
    } else if (c == ')') {
      if (!closeList()) return nullptr;
      ++i;
    } else {
      Sexp* atom = newNode(Sexp::ATOM);
      atom->text = s + i;
      std::size_t j = i;
      for (;;) {
        while (!kAtomStop[static_cast<unsigned char>(s[j])]) ++j;
        if (s[j] != '\0' || j >= length) break;
        ++j;
      }
      atom->length = j - i;
      append(atom);
      if (j < length) {
        const char d = s[j];
        s[j] = '\0';
        // The delimiter is handled here since its byte is now the atom's terminator.
        if (d == '(') {
          if (!openList()) return nullptr;
        } else if (d == ')') {
          if (!closeList()) return nullptr;
        }
      }
      i = j + 1;
    }
  }
  if (depth != 0) {
    lastError = UNBALANCED;
    return nullptr;
  }
  if (!root->child) {
    lastError = EMPTY;
    return nullptr;
  }
  lastError = OK;
  return root;
}
