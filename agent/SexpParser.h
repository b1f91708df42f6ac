#ifndef AGENT_SEXPPARSER_H
#define AGENT_SEXPPARSER_H

#include <string>
#include <vector>

#include "agent/Sexp.h"

// Parses a text of S-expressions into a tree. "(" and ")" and blank, tab, CR and LF are the
// only delimiters; every other byte is atom text (no quoting, no escapes). The nodes and the
// copy of the text are kept between calls and reused, so parsing allocates only when a text
// is larger than every earlier one.
class SexpParser {
 public:
  enum Error { OK = 0, EMPTY, UNBALANCED, TOO_DEEP };
  static const int MAX_DEPTH = 64;

  SexpParser() = default;
  SexpParser(const SexpParser&) = delete;
  SexpParser& operator=(const SexpParser&) = delete;

  // Returns a list node holding the top-level elements of the text, or null on a syntax error
  // (see error()). The tree stays valid until the next call.
  const Sexp* parse(const std::string& text);
  const Sexp* parse(const char* text, std::size_t length);
  Error error() const { return lastError; }
  // Makes room for texts up to `length` bytes, so that no later parse grows the copy.
  void reserve(std::size_t length) { buffer.reserve(length + 1); }
  static const char* errorText(Error e);

 private:
  Sexp* newNode(Sexp::Kind kind);

  std::vector<char> buffer;
  std::vector<Sexp> pool;
  Error lastError = OK;
};

#endif
