// Reading "strategy.conf.3D" and the formation and flux files it names.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <string>

#include "geometry/ResourceStream.h"
#include "strategy/Strategy.h"

namespace {

// Fills the Strategy tables from text held in the files_ map. ReadStrategy walks the main file
// from top to bottom through a LineReader: the counts near the top set how many entries the later
// sections hold, so sections and reads must stay in file order. Formations and fluxes that are not
// of type 1 name a further file, which ReadDelaunayFormation or ReadDelaunayFlux loads and
// triangulates. The main file is parsed token by token with scanInt and scanFloat, the named ones
// by line patterns with scanLine. Tables filled here count from 1, with slot 0 left for special
// uses.
const char* const kStrategyFile = "strategy.conf.3D";
// Every triangulation is started over this area, far larger than any pitch.
const rcsc::Rect2D kSampleArea(rcsc::Vector2D(-60.0, -45.0), 120.0, 90.0);

// A number in the strategy file has to be followed by one of these characters; the scanners take
// whatever comes before them as part of the number.
bool isTerminator(char c) { return c == '\0' || c == ' ' || c == ')' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One token of the strategy file as an integer. False (and the cursor on the
// end of the line) when the line holds no further token.
bool scanInt(char*& p, int& out) {
  while (*p && !(isDigit(*p) || *p == '-')) ++p;
  // Set before the early return, so gint, which ignores the result, yields 0 when the line has run
  // out.
  out = 0;
  if (!*p) return false;
  bool negative = false;
  // Unsigned arithmetic: an absurdly long token wraps instead of overflowing.
  unsigned value = 0;
  // Text before the number was skipped up to the first digit or minus sign, so a label on the line
  // must contain neither. From "(-12," the loop takes the sign, then 1, then 12, and leaves the
  // cursor on the comma for the next call.
  for (; !isTerminator(*p); ++p) {
    if (*p == '-') {
      negative = true;
    } else {
      value = value * 10u + static_cast<unsigned>(*p - '0');
    }
  }
  // Negating in unsigned arithmetic also copes with the smallest int, whose positive counterpart
  // does not fit in an int.
  out = static_cast<int>(negative ? 0u - value : value);
  return true;
}

bool scanFloat(char*& p, float& out) {
  while (*p && !(isDigit(*p) || *p == '-' || *p == '.')) ++p;
  out = 0.0f;
  if (!*p) return false;
  bool negative = false;
  bool fraction = false;
  float value = 0.0f;
  float divisor = 1.0f;
  for (; !isTerminator(*p); ++p) {
    if (*p == '.') {
      fraction = true;
    } else if (*p == '-') {
      negative = true;
    } else if (!fraction) {
      value = static_cast<float>(static_cast<double>(value) * 10.0 + (*p - '0'));
    } else {
      // Digits after the point are added with a growing divisor: 2.75 is built as 2 + 7 / 10 + 5 /
      // 100. There is no support for exponents.
      divisor *= 10.0f;
      value += static_cast<float>(*p - '0') / divisor;
    }
  }
  out = negative ? -value : value;
  return true;
}

// The subset of scanf formats the formation files use (" ", literals, "%d",
// "%lf"), matched the way sscanf does in the C locale but independent of the
// process locale, which a GUI toolkit may have changed. Returns the number of
// values stored before the first mismatch.
int scanLine(const char* s, const char* fmt, ...) {
  va_list args;
  // The arguments must be int pointers for "%d" and double pointers for "%lf", in format order;
  // the function carries no format attribute, so the compiler does not check this.
  va_start(args, fmt);
  int stored = 0;
  while (*fmt) {
    // White space in the format matches a run of any length in the text, including none.
    if (std::isspace(static_cast<unsigned char>(*fmt))) {
      while (std::isspace(static_cast<unsigned char>(*fmt))) ++fmt;
      while (std::isspace(static_cast<unsigned char>(*s))) ++s;
      continue;
    }
    if (*fmt == '%') {
      while (std::isspace(static_cast<unsigned char>(*s))) ++s;
      // std::from_chars does not accept a leading plus, so it is skipped by hand. Without this
      // test "+-3" would then be read as -3, where sscanf reports a mismatch.
      if (*s == '+' && (s[1] == '-' || s[1] == '+')) break;
      if (*s == '+') ++s;
      if (fmt[1] == 'd') {
        int value = 0;
        auto res = std::from_chars(s, s + std::strlen(s), value);
        // A number too large for the type also ends the scan here, with nothing stored for it, so
        // the caller sees a lower count.
        if (res.ec != std::errc()) break;
        s = res.ptr;
        *va_arg(args, int*) = value;
        fmt += 2;
      } else if (fmt[1] == 'l' && fmt[2] == 'f') {
        double value = 0.0;
        auto res = std::from_chars(s, s + std::strlen(s), value);
        if (res.ec != std::errc()) break;
        s = res.ptr;
        *va_arg(args, double*) = value;
        fmt += 3;
      } else {
        break;
      }
      ++stored;
      continue;
    }
    // A mismatch after the last value does not change the returned count: "----- %d -----" still
    // gives 1 when the closing dashes are missing. Callers that compare counts check the text
    // before a value, not the text behind the last one.
    if (*s != *fmt) break;
    ++s;
    ++fmt;
  }
  va_end(args);
  return stored;
}

// Line-by-line access to one embedded file with the position for messages.
// A broken file is reported with its name and line, and the process exits:
// nothing sensible can be played from a half-read strategy.
class LineReader {
 public:
  // The stream leaves out the 0 byte the data map adds after every file.
  LineReader(const ResourceData& data, const char* name)
      : in_(ResourceData{data.data(), data.size() ? data.size() - 1 : 0}), name_(name) {}

  // The next line, or an empty one past the end (strict: a reported error).
  char* next(bool strict) {
    // Counted before reading, so messages number lines from 1 and a failure at the end of the file
    // names the line that was expected.
    ++lineNo_;
    std::string text;
    if (!std::getline(in_, text)) {
      // In the lenient mode the empty line still stops the program as soon as a needed number is
      // looked up in it; only lines that are skipped may really be absent.
      if (strict) fail("unexpected end of file");
      buf_[0] = '\0';
      return buf_;
    }
    if (text.size() > static_cast<std::size_t>(Strategy::LINE_LENGTH)) {
      fail("line longer than %d characters", Strategy::LINE_LENGTH);
    }
    // Copies the terminating 0 too, for which buf_ has one extra byte. The returned pointer refers
    // to this one buffer, so the next call overwrites it, and a cursor must be used up before
    // then.
    std::memcpy(buf_, text.c_str(), text.size() + 1);
    return buf_;
  }

  // The format is argument 2 for the attribute because the implicit this pointer is argument 1.
  [[noreturn]] void fail(const char* fmt, ...) const __attribute__((format(printf, 2, 3))) {
    std::fprintf(stderr, "%s:%d: ", name_.c_str(), lineNo_);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(1);
  }

  int needInt(char*& cur, const char* what) {
    int v = 0;
    if (!scanInt(cur, v)) fail("missing number: %s", what);
    return v;
  }
  // The range check is what keeps later indexing within bounds: counts, formation numbers and
  // player types are limited to the size constants before they are used as indexes or loop ends.
  int needInt(char*& cur, const char* what, int lo, int hi) {
    int v = needInt(cur, what);
    if (v < lo || v > hi) fail("%s %d outside %d..%d", what, v, lo, hi);
    return v;
  }
  float needFloat(char*& cur, const char* what) {
    float v = 0.0f;
    if (!scanFloat(cur, v)) fail("missing number: %s", what);
    return v;
  }

 private:
  ResourceStream in_;
  std::string name_;
  int lineNo_ = 0;
  char buf_[Strategy::LINE_LENGTH + 1] = {};
};

// The first word of a line: the name of a formation or flux file.
std::string firstWord(const char* s) {
  while (*s == ' ') ++s;
  const char* end = s;
  while (*end && !std::isspace(static_cast<unsigned char>(*end))) ++end;
  // Returns a copy, so the name no longer depends on the line buffer it was cut from.
  return std::string(s, end);
}

}  // namespace

// Moves the caller's cursor past the number, so repeated calls read successive values. A missing
// number gives 0 here, whereas LineReader::needInt ends the program.
int Strategy::gint(char** cursor) {
  int v = 0;
  scanInt(*cursor, v);
  return v;
}

float Strategy::gfloat(char** cursor) {
  float v = 0.0f;
  scanFloat(*cursor, v);
  return v;
}

// Passes the address of its own parameter, so the caller's pointer stays put and repeated calls
// return the same first number.
int Strategy::gint(char* text) { return gint(&text); }

float Strategy::gfloat(char* text) { return gfloat(&text); }

char* Strategy::gl(std::istringstream& in) {
  std::string text;
  std::getline(in, text);
  // Longer lines are cut to LINE_LENGTH instead of being reported. The result points into the
  // member buffer line and lasts until the next call; at the end of the stream it is an empty
  // string.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(LINE_LENGTH));
  std::memcpy(line.data(), text.data(), n);
  line[n] = '\0';
  return line.data();
}

void Strategy::ReadStrategy() {
  auto found = files_->find(kStrategyFile);
  if (found == files_->end()) {
    std::fprintf(stderr, "3D Strategy Configuration File does not Exist!\n");
    // Not 0: a player without its strategy has failed to start.
    std::exit(1);
  }
  LineReader r(found->second, kStrategyFile);
  char* c;

  r.next(false);  // title
  c = r.next(false);
  strategyType = r.needInt(c, "strategy type");

  c = r.next(false);
  numTactics = r.needInt(c, "number of tactics", 0, MAX_TACTICS);
  numPlayers = r.needInt(c, "number of players", 0, MAX_PLAYERS);
  numFormations = r.needInt(c, "number of formations", 0, MAX_FORMATIONS);
  numPlayerTypes = r.needInt(c, "number of player types", 0, MAX_PLAYER_TYPES);
  numFluxes = r.needInt(c, "number of fluxes", 0, MAX_FLUXES);
  numSets = r.needInt(c, "number of sets", 0, MAX_SETS);

  c = r.next(false);
  opponent = r.needInt(c, "opponent", 0, MAX_OPPONENT);

  c = r.next(false);
  numPeriods = r.needInt(c, "number of periods", 0, MAX_PERIODS);
  // One more than MAX_OPPONENT because the ids run from 0, the default group, up to and including
  // MAX_OPPONENT.
  numOpponents = r.needInt(c, "number of opponent groups", 0, MAX_OPPONENT + 1);

  for (int p = 1; p <= numPeriods; ++p) {
    c = r.next(false);
    periodStart[p] = r.needInt(c, "period start");
    periodEnd[p] = r.needInt(c, "period end");
    for (int g = 0; g < numOpponents; ++g) {
      int o = r.needInt(c, "opponent id", 0, MAX_OPPONENT);
      for (int k = 1; k <= NUM_RESULTS; ++k) {
        int t = r.needInt(c, "tactic", 0, MAX_TACTICS);
        tacticTable[p][o][k] = t;
        // Group 0 is the default and overwrites the entries of the other opponents in this period,
        // so it has to come first on the line. With groups 0 and then 5, opponent 5 ends up with
        // its own tactics and the others with the default; in reverse order, 5 would lose its
        // entries.
        if (o == 0) {
          for (int other = 1; other <= MAX_OPPONENT; ++other) tacticTable[p][other][k] = t;
        }
      }
    }
  }

  r.next(false);  // separator
  for (int t = 1; t <= numTactics; ++t) {
    r.next(false);  // tactics are numbered by their order
    c = r.next(false);
    tacFormation[t] = r.needInt(c, "formation", 0, MAX_FORMATIONS);
    tacFlux[t] = r.needInt(c, "flux", 0, MAX_FLUXES);
    tacSetPlans[t] = r.needInt(c, "set plans");
    tacWFlux[t] = r.needFloat(c, "flux weight");
    tacWSafe[t] = r.needFloat(c, "safety weight");
    tacWEasy[t] = r.needFloat(c, "ease weight");
    tacWPass[t] = r.needFloat(c, "pass weight");
    tacWDrib[t] = r.needFloat(c, "dribble weight");
    c = r.next(false);
    int first = r.needInt(c, "situation formation", 0, MAX_FORMATIONS);
    // A leading 0 means the tactic has no formations per situation. The table is then filled with
    // the tactic's main formation, so readers can index it without testing the flag.
    tacSituationForms[t] = first != 0;
    if (first != 0) {
      tacSituationFormation[t][1] = first;
      for (int s = 2; s <= NUM_SITUATIONS; ++s) {
        tacSituationFormation[t][s] = r.needInt(c, "situation formation", 0, MAX_FORMATIONS);
      }
    } else {
      for (int s = 1; s <= NUM_SITUATIONS; ++s) tacSituationFormation[t][s] = tacFormation[t];
    }
  }

  r.next(false);  // separator
  r.next(false);  // player types are numbered by their order
  c = r.next(false);
  // These lines are stored by attribute: one line holds a single property and its k-th number
  // belongs to player type k. The order of the lines is fixed, since the labels are not compared.
  for (int k = 1; k <= numPlayerTypes; ++k) attraction[k].x = r.needFloat(c, "AttractionX");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) attraction[k].y = r.needFloat(c, "AttractionY");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) areaAttrAttack[k] = r.needFloat(c, "AreaAttrAttack");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) areaAttrDefense[k] = r.needFloat(c, "AreaAttrDefense");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) behindBall[k] = r.needInt(c, "BehindBall");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) minX[k] = r.needFloat(c, "MinX");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) maxX[k] = r.needFloat(c, "MaxX");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) minY[k] = r.needFloat(c, "MinY");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) maxY[k] = r.needFloat(c, "MaxY");
  c = r.next(false);
  for (int k = 1; k <= numPlayerTypes; ++k) decisionAlgorithm[k] = r.needInt(c, "decision algorithm");

  r.next(false);  // separator
  for (int f = 1; f <= numFormations; ++f) {
    c = r.next(false);
    // The number is read to move the cursor on to the type and is otherwise dropped; the position
    // in the file decides the index f.
    r.needInt(c, "formation number");
    formationType[f] = r.needInt(c, "formation type");
    if (formationType[f] == 1) {
      c = r.next(false);
      for (int i = 1; i <= numPlayers; ++i) formationHome[f][i].x = r.needFloat(c, "home x");
      c = r.next(false);
      for (int i = 1; i <= numPlayers; ++i) formationHome[f][i].y = r.needFloat(c, "home y");
    } else {
      c = r.next(false);
      // Relies on numPlayers from the top of the file, which tells the callee how many role and
      // position lines to expect. The temporary name lives until the call returns.
      ReadDelaunayFormation(f, firstWord(c).c_str());
    }
    c = r.next(false);
    for (int i = 1; i <= numPlayers; ++i) {
      formationPlayerType[f][i] = r.needInt(c, "player type", 0, MAX_PLAYER_TYPES);
    }
  }

  r.next(false);  // separator
  for (int x = 1; x <= numFluxes; ++x) {
    c = r.next(false);
    r.needInt(c, "flux number");
    fluxType[x] = r.needInt(c, "flux type");
    if (fluxType[x] == 1) {
      for (int row = 0; row < FLUX_ROWS; ++row) {
        c = r.next(false);
        // A line holds one row, but the table is indexed by column first.
        for (int col = 0; col < FLUX_COLUMNS; ++col) fluxGrid[x][col][row] = r.needInt(c, "flux value");
      }
    } else {
      c = r.next(false);
      ReadDelaunayFlux(x, firstWord(c).c_str());
    }
  }

  r.next(false);  // separator
  for (int s = 1; s <= numSets; ++s) {
    r.next(false);  // set header
    c = r.next(false);
    setFlags[s].fill(0);
    int k = 0;
    // The list ends at the first 0, at a negative number or at the end of the line: "2 5 0" sets
    // flags 2 and 5. The flags were cleared before, so nothing from an earlier read remains.
    while (scanInt(c, k) && k > 0) {
      if (k > MAX_SETPLAYS) r.fail("set play %d outside 1..%d", k, MAX_SETPLAYS);
      setFlags[s][k] = 1;
    }
  }

  r.next(false);  // separator
  c = r.next(false);
  gameDuration = r.needInt(c, "game duration");
  extraTime = r.needInt(c, "extra time");
  c = r.next(false);
  fieldSize.x = r.needFloat(c, "field length");
  fieldSize.y = r.needFloat(c, "field width");
  c = r.next(false);
  penaltyAreaSize.x = r.needFloat(c, "penalty area depth");
  penaltyAreaSize.y = r.needFloat(c, "penalty area width");
  goalWidth = r.needFloat(c, "goal width");
  c = r.next(false);
  maxKickDistance = r.needFloat(c, "longest kick");
  runSpeed = r.needFloat(c, "running speed");
  agentSize = r.needFloat(c, "robot radius");

  r.next(false);  // separator
  c = r.next(false);
  selectedSetPlay = r.needInt(c, "selected set play");
  c = r.next(false);
  passerNumber = r.needInt(c, "passer");
  for (int i = 0; i < 3; ++i) passerBeam[i] = r.needFloat(c, "passer beam");
  c = r.next(false);
  kickerNumber = r.needInt(c, "kicker");
  for (int i = 0; i < 3; ++i) kickerBeam[i] = r.needFloat(c, "kicker beam");
  c = r.next(false);
  for (int i = 0; i < 6; ++i) kickParams[i] = r.needFloat(c, "kick parameter");
  // The closing line is not needed.

  tactic = tacticTable[1][0][3];
  // Comes last, when the tables are filled and tactic has been set from period 1, group 0 and the
  // third result column.
  deriveTacticOutputs();
}

void Strategy::ReadDelaunayFormation(int f, const char* name) {
  auto found = files_->find(name);
  if (found == files_->end()) {
    std::fprintf(stderr, "Delaunay Formation File (%s) does not Exist!\n", name);
    std::exit(1);
  }
  LineReader r(found->second, name);

  r.next(true);  // title
  r.next(true);  // Begin Roles
  // Role lines are skipped without being looked at, one for each player, so a different number of
  // them would shift everything that follows.
  for (int i = 0; i < numPlayers; ++i) r.next(true);
  r.next(true);  // End Roles

  int first = 0, n = 0;
  // A header that does not match counts as zero samples, and reading carries on with the line
  // after it.
  if (scanLine(r.next(true), " Begin Samples %d %d ", &first, &n) != 2) n = 0;
  if (n < 0 || n > MAX_SAMPLES) r.fail("sample count %d outside 0..%d", n, MAX_SAMPLES);
  numSamples[f] = n;

  for (int k = 0; k < n; ++k) {
    int i = -1;
    // Samples may come in any order, because the index in the header decides the slot. The file
    // counts from 0 and the table from 1, so sample 0 goes to slot 1.
    if (scanLine(r.next(true), "----- %d -----", &i) != 1) i = -1;
    if (i < 0 || i >= n) r.fail("sample index %d outside 0..%d", i, n - 1);
    double x = 0, y = 0;
    if (scanLine(r.next(true), " Ball %lf %lf ", &x, &y) == 2) {
      sampleBall[f][i + 1] = Vector(static_cast<float>(x), static_cast<float>(y));
    }
    for (int m = 1; m <= numPlayers; ++m) {
      int number = 0;
      // The line's position, not the number in it, selects the player slot m. A line that does not
      // match is used up all the same and leaves the stored position unchanged.
      if (scanLine(r.next(true), " %d %lf %lf ", &number, &x, &y) == 3) {
        samplePlayer[f][i + 1][m] = Vector(static_cast<float>(x), static_cast<float>(y));
      }
    }
  }

  triangulation[f] = std::make_unique<DelaunayTriangulation>();
  DelaunayTriangulation& dt = *triangulation[f];
  // The enclosing triangle must exist before points are added. They go in by slot from 1 to n,
  // whatever their order in the file.
  dt.createInitialTriangle(kSampleArea);
  for (int k = 1; k <= n; ++k) dt.addVertex(sampleBall[f][k].x, sampleBall[f][k].y);
  dt.compute();
  if (dt.stoppedEarly()) r.fail("a sample ball point lies outside the area of the triangulation");

  r.next(true);  // End Samples
  int groups = 0;
  if (scanLine(r.next(true), " Begin Player With Ball Samples %d ", &groups) != 1) {
    r.fail("expected \"Begin Player With Ball Samples\" and a count");
  }
  for (int g = 0; g < groups; ++g) {
    int player = 0, entries = 0;
    if (scanLine(r.next(true), " Player %d %d", &player, &entries) != 2) {
      r.fail("expected \"Player\" with a player number and an entry count");
    }
    for (int e = 0; e < entries; ++e) {
      int sample = 0, count = 0;
      if (scanLine(r.next(true), " %d %d ", &sample, &count) != 2) {
        r.fail("expected a sample number and a point count");
      }
      rcsc::formation::SampleData data;
      data.playerWithBall = player;
      // Shifted by one like the sample slots above, so that sampleNumber can index sampleBall[f]
      // directly.
      data.sampleNumber = sample + 1;
      for (int j = 0; j < count; ++j) {
        int number = 0;
        double x = 0, y = 0;
        if (scanLine(r.next(true), " %d %lf %lf ", &number, &x, &y) == 3) {
          // Both lists grow together and just for lines that match, so entry j of one belongs to
          // entry j of the other.
          data.points.emplace_back(x, y);
          data.playerNumbers.push_back(number);
        }
      }
      // A record without usable points is dropped, so stored entries have at least one point.
      if (!data.points.empty()) ballHolderSamples[f].push_back(std::move(data));
    }
  }
}

void Strategy::ReadDelaunayFlux(int x, const char* name) {
  auto found = files_->find(name);
  if (found == files_->end()) {
    // A missing flux only loses its values; play can go on without it.
    std::fprintf(stderr, "Delaunay Flux File (%s) does not Exist!\n", name);
    // Leaves before numFluxSamples[x] and fluxTriangulation[x] are touched, so they keep the state
    // they had.
    return;
  }
  LineReader r(found->second, name);

  int n = 0;
  if (scanLine(r.next(true), " Begin Flux %d ", &n) != 1) r.fail("expected \"Begin Flux\" and a count");
  if (n < 0 || n > MAX_SAMPLES) r.fail("sample count %d outside 0..%d", n, MAX_SAMPLES);
  numFluxSamples[x] = n;
  for (int k = 0; k < n; ++k) {
    int i = -1;
    double bx = 0, by = 0, value = 0;
    if (scanLine(r.next(true), " %d %lf %lf %lf ", &i, &bx, &by, &value) != 4) {
      r.fail("expected a sample index, a ball point and a value");
    }
    if (i < 0 || i >= n) r.fail("sample index %d outside 0..%d", i, n - 1);
    // The negated comparison also rejects NaN, which std::from_chars can produce. The limit lies
    // below the largest int, about 2.147e9, since converting a larger value to int is undefined.
    if (!(std::fabs(value) < 2e9)) r.fail("flux value out of range");
    fluxSampleBall[x][i + 1] = Vector(static_cast<float>(bx), static_cast<float>(by));
    // The fraction is cut off, not rounded: 3.7 becomes 3 and -3.7 becomes -3.
    fluxSampleValue[x][i + 1] = static_cast<int>(value);  // toward zero
  }

  fluxTriangulation[x] = std::make_unique<DelaunayTriangulation>();
  DelaunayTriangulation& dt = *fluxTriangulation[x];
  dt.createInitialTriangle(kSampleArea);
  for (int k = 1; k <= n; ++k) dt.addVertex(fluxSampleBall[x][k].x, fluxSampleBall[x][k].y);
  dt.compute();
  if (dt.stoppedEarly()) r.fail("a sample ball point lies outside the area of the triangulation");
  // Lenient on purpose of the call's false argument: a file that ends right after the samples is
  // accepted.
  r.next(false);  // closing line
}
