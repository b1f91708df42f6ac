/*
 * Checks the parser that turns server text into a tree of atoms and lists. The parser returns a
 * root whose children are the top-level elements, and a failed parse returns null with the reason
 * in error(). Elements hang together through child and next, which show() and showTop() follow to
 * write the tree back as text for comparison. The other tests look at atom lengths, depth and size
 * limits, and broken input, and they use one parser for many texts to show that it can be reused.
 */
#include <gtest/gtest.h>

#include <string>

#include "agent/SexpParser.h"

namespace {

// Writes a tree back as text, one blank between elements, to compare structure.
std::string show(const Sexp* e) {
  // Atom text is used as a C string here, so an atom holding a NUL would be shown only up to it.
  // The test for such atoms compares lengths instead.
  if (e->isAtom()) return e->text;
  std::string s = "(";
  for (const Sexp* c = e->child; c; c = c->next) {
    if (c != e->child) s += " ";
    s += show(c);
  }
  return s + ")";
}

// The root is not an element of the text itself, so its children are joined with '|' and no
// parentheses are added: "(a)b(c)" becomes "(a)|b|(c)".
std::string showTop(const Sexp* root) {
  std::string s;
  for (const Sexp* c = root->child; c; c = c->next) s += (s.empty() ? "" : "|") + show(c);
  return s;
}

// Parentheses end an atom without a blank, and any run of white space counts as one separator.
// Quotes, semicolons and backslashes have no special meaning and stay in the atom.
TEST(SexpParser, AtomsListsAndDelimiters) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"(a b c)", "(a b c)"},
      {"(a\tb\r\nc)", "(a b c)"},
      {"  (a(b)c)  ", "(a (b) c)"},
      {"(time (now 5.5))(GS (t 0))", "(time (now 5.5))|(GS (t 0))"},
      {"atom", "atom"},
      {"()", "()"},
      {"(say \"hi;x\\y\" 'q)", "(say \"hi;x\\y\" 'q)"},
      {"(a)b(c)", "(a)|b|(c)"},
      {"((((x))))", "((((x))))"},
  };
  SexpParser p;
  for (const Case& c : cases) {
    const Sexp* root = p.parse(c.text);
    ASSERT_NE(root, nullptr) << c.text;
    EXPECT_EQ(showTop(root), c.tree) << c.text;
  }
}

TEST(SexpParser, AtomTextLengthAndHelpers) {
  SexpParser p;
  const Sexp* root = p.parse("(B (pol 1 2 3) (pol 4 5 6)) (x)");
  ASSERT_NE(root, nullptr);
  const Sexp* b = root->child;
  EXPECT_STREQ(b->name(), "B");
  // The size counts the name as well: B and its two pol lists make 3.
  EXPECT_EQ(b->size(), 3u);
  const Sexp* pol = b->findLast("pol");
  ASSERT_NE(pol, nullptr);
  // With two lists of the same name the later one is found, so the first value is 4 and not 1.
  EXPECT_STREQ(pol->child->next->text, "4");
  EXPECT_EQ(pol->child->length, 3u);
  EXPECT_EQ(b->findLast("missing"), nullptr);
  EXPECT_TRUE(b->child->isAtom("B"));
  // A longer word that merely begins with the atom's text must not match.
  EXPECT_FALSE(b->child->isAtom("Bx"));
}

// Only the six delimiters end an atom: a NUL or a high byte inside the text is atom text, and
// the atom's length counts it.
TEST(SexpParser, AtomsRunOverNulAndHighBytes) {
  struct Case {
    std::string text;
    std::size_t first, second;  // lengths of the first two atoms, 0 when there is none
  };
  const Case cases[] = {
      {std::string("(a\0b c)", 7), 3, 1},
      {std::string("(\0\0 \0)", 6), 2, 1},
      {std::string("ab\0", 3), 3, 0},
      {std::string("\0", 1), 1, 0},
      {std::string("(\xff\x80z\x01 q)"), 4, 1},
  };
  SexpParser p;
  for (const Case& c : cases) {
    const Sexp* root = p.parse(c.text);
    ASSERT_NE(root, nullptr);
    // Steps into the list when the text starts with one; otherwise the first top-level element is
    // already the atom.
    const Sexp* a = root->child->isList() ? root->child->child : root->child;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->length, c.first);
    EXPECT_EQ(a->next ? a->next->length : 0u, c.second);
  }
}

// Nesting is allowed up to 64 levels. The depth limit is reported as soon as it is passed, so 65
// open parentheses give TOO_DEEP even when none of them is closed, and 100000 of them don't
// exhaust the stack.
TEST(SexpParser, SyntaxErrors) {
  struct Case {
    std::string text;
    SexpParser::Error error;
  };
  const Case cases[] = {
      {"", SexpParser::EMPTY},
      {" \t\r\n", SexpParser::EMPTY},
      {"(a (b)", SexpParser::UNBALANCED},
      {"(a b", SexpParser::UNBALANCED},
      {"(a))", SexpParser::UNBALANCED},
      {")", SexpParser::UNBALANCED},
      {"a)", SexpParser::UNBALANCED},
      {std::string(65, '(') + std::string(65, ')'), SexpParser::TOO_DEEP},
      {std::string(65, '(') + "x", SexpParser::TOO_DEEP},
      {std::string(100000, '('), SexpParser::TOO_DEEP},
  };
  SexpParser p;
  for (const Case& c : cases) {
    EXPECT_EQ(p.parse(c.text), nullptr) << c.text.substr(0, 20);
    EXPECT_EQ(p.error(), c.error) << c.text.substr(0, 20);
  }
  // The deepest nesting that still parses, one level below the failing cases in the table.
  const std::string deep64 = std::string(64, '(') + "x" + std::string(64, ')');
  EXPECT_NE(p.parse(deep64), nullptr);
  // A failed parse leaves the parser usable.
  const Sexp* ok = p.parse("(ok)");
  ASSERT_NE(ok, nullptr);
  EXPECT_STREQ(ok->child->name(), "ok");
}

TEST(SexpParser, LargestLinkMessageParses) {
  const std::string chunk = "(HJ (n raj1) (ax -52.22))";
  std::string text;
  while (text.size() + chunk.size() + 3 <= 65531) text += chunk;
  // The 25-character chunk fits 2621 times, which makes 65525 characters. Three blanks fill up to
  // 65528 and "(x)" brings the text to exactly 65531, with 2622 top-level elements.
  text.resize(65531 - 3, ' ');
  text += "(x)";
  ASSERT_EQ(text.size(), 65531u);
  SexpParser p;
  const Sexp* root = p.parse(text);
  ASSERT_NE(root, nullptr) << SexpParser::errorText(p.error());
  EXPECT_GT(root->size(), 2000u);
  // A smaller text afterwards reuses the same storage.
  ASSERT_NE(p.parse("(a)"), nullptr);
}

TEST(SexpParser, UnbalancedRandomTextNeverCrashes) {
  SexpParser p;
  // The fixed seed makes each run try the same texts, so a failure can be repeated.
  unsigned seed = 12345;
  const char alphabet[] = "() ab\t\n\"";
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    const int n = static_cast<int>(seed % 200);
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The higher bits are taken because the low bits of such a generator repeat after few steps.
      // The size is reduced by one to leave out the alphabet's closing NUL.
      s += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
    }
    const Sexp* root = p.parse(s);
    if (root) {
      // Text without any element is reported as an error, so a root that is returned must have a
      // child.
      EXPECT_NE(root->child, nullptr);
    }
  }
}

}  // namespace
