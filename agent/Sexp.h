#ifndef AGENT_SEXP_H
#define AGENT_SEXP_H

#include <cstddef>
#include <cstring>

// One node of a parsed S-expression: an atom, or a list of child nodes. Nodes live in the
// pool of the SexpParser that made them and stay valid until its next parse.
struct Sexp {
  enum Kind { ATOM, LIST };

  Kind kind;
  const char* text;  // atom text, NUL-terminated; null for a list
  std::size_t length;
  Sexp* child;  // first element of a list
  Sexp* next;   // next element of the enclosing list

  bool isAtom() const { return kind == ATOM; }
  bool isList() const { return kind == LIST; }
  bool isAtom(const char* s) const { return kind == ATOM && std::strcmp(text, s) == 0; }
  // The first element of a list when it is an atom, else null.
  const Sexp* head() const { return kind == LIST && child && child->kind == ATOM ? child : nullptr; }
  // The head's text, or null.
  const char* name() const {
    const Sexp* h = head();
    return h ? h->text : nullptr;
  }
  // Number of elements of a list.
  std::size_t size() const {
    std::size_t n = 0;
    for (const Sexp* e = child; e; e = e->next) ++n;
    return n;
  }
  // The last element of this list that is a list named `sub`, or null.
  const Sexp* findLast(const char* sub) const {
    const Sexp* found = nullptr;
    for (const Sexp* e = child; e; e = e->next) {
      const char* n = e->name();
      if (n && std::strcmp(n, sub) == 0) found = e;
    }
    return found;
  }
};

#endif
