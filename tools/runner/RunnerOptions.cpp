/*
 * Turns the runner's command line into the fields that Runner later reads, and gives the names it
 * prints in its summary. One pass over the words finds how many values each option takes, checks
 * that they are there, then reads and stores them. Rules that tie options to each other are tested
 * only after that pass, so the order of options on the command line does not matter. Bad input
 * ends the parse at the first error with a message on stderr; fields set by earlier options keep
 * their new values then.
 */
#include "tools/runner/RunnerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The whole word as a number; anything else (empty, trailing text, out of
// range, not finite) is refused.
bool readFloat(const char* word, float& out) {
  // strtod sets errno on a range error but does not clear it on success, so an ERANGE left by an
  // earlier call would make a good number look bad.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(word, &end);
  // end == word means that no digits were read, and a character left at end means trailing text:
  // "5m" stops at the 'm' and is refused. The bound of 1e6 either way applies to each number
  // option; tighter ranges are tested by the caller.
  if (end == word || *end != '\0' || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
  // Written only on success, so a refused word leaves the field as it was.
  out = static_cast<float>(v);
  return true;
}

// The same strict reading for whole numbers, with low and high both allowed: for a port, 1 and
// 65535 pass while 0 and 65536 do not. out is left alone on failure.
bool readInt(const char* word, long low, long high, int& out) {
  errno = 0;
  char* end = nullptr;
  // Base 10 is fixed, so "010" reads as ten and "0x10" stops at the 'x' and is refused.
  const long v = std::strtol(word, &end, 10);
  if (end == word || *end != '\0' || errno == ERANGE || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// The text holds a literal %d, so it has to be printed as plain text, as parse does with fputs,
// and not used as a printf format. The defaults in brackets are typed in by hand: a changed
// default has to be changed here too.
const char* RunnerOptions::usage() {
  return "usage: runner [options] [what to run]\n"
         "robot:\n"
         "  -h, --host HOST          server host (localhost)\n"
         "  -p, --port PORT          agent port (3100)\n"
         "  -t, --team NAME          team name (Runner)\n"
         "  -u, --unum N             uniform number 1-11 (1)\n"
         "  -r, --type N             robot type 0-4 (0)\n"
         "  -b, --beam X Y HEADING   place the robot by beam (metres, degrees)\n"
         "  --tip front|back|left|right   tip the robot over first and wait until it lies\n"
         "  --lie-timeout S          seconds the tip may take (5)\n"
         "  --wait-play-on           start only once the game runs (after the kick-off)\n"
         "what to run (one; none: hold the pose):\n"
         "  --behaviour KEY          a behaviour file by data key (%d: the robot type)\n"
         "  --getup                  the player's own fall reaction and get-up chain\n"
         "  --walk FWD SIDE TURN     the main walk at this command (the player's units:\n"
         "                           forward/side up to 0.7, side positive left, turn deg)\n"
         "  --skill NAME X Y         sprint, sprint-rot, run or gait4 towards (X, Y);\n"
         "                           sprint-rot and gait4 need robot type 4\n"
         "  --kick NAME X Y          slow-long, pass-medium, dovik or push: approach the ball and\n"
         "                           kick it towards (X, Y) as the field player does\n"
         "run:\n"
         "  --seconds S              simulated seconds the named thing may run (10)\n"
         "  --walk-first S           with --skill: the player's walk toward the target for\n"
         "                           S seconds first, then the skill (as a game hands over)\n"
         "  --walk-first-to X Y      with --walk-first: the walk heads for (X, Y) instead, so the\n"
         "                           skill takes over a walk that faces elsewhere (as in games)\n"
         "  --run-first S            with --skill sprint: the player's learned run toward the\n"
         "                           target for S seconds (after any --walk-first), then the sprint\n"
         "  --walk-after X Y         with --skill or --getup: after it ends, the player's walk toward\n"
         "                           (X, Y), as a game hands the robot to the walk\n"
         "  --play-on-after-kick     with --kick: after the kick the ball play goes on for 2 s, as a\n"
         "                           game walks on after a kick (dovik always does), not the stand pose\n"
         "  --kick-once              with --kick dovik: one kick only; once it has run, the player's\n"
         "                           walk toward the target for 2 s (a fall counting), no other kick\n"
         "  --from-walk              with --getup: the chain starts as for a player that fell\n"
         "                           while walking (as in a game: the zero pose first)\n"
         "  --inclination DEG        with --getup: the player believes this front inclination once\n"
         "                           the chain's first zero pose has ended (a belief that drifted)\n"
         "  --data-dir DIR           files under DIR replace the data keys of the same path\n"
         "  --dovik-table FILE       type 4's kick plays this joint speed table (as\n"
         "                           tools/nets/make_dovik_kick.py reads it), not its network\n"
         "  --sprint-kick-shape FILE type 4's sprint-turn kick reshaped about the start posture (the\n"
         "                           gait's share, 22 posture outputs, 22 offsets: 45 numbers)\n"
         "  --sprint-rot-shape FILE  the same for type 4's sprint-turn sprint\n"
         "  --log FILE               one line per cycle and the summary; '-': stdout\n"
         "  --log-joints             with --log: each line also gives the angles of joints 2-23 and the\n"
         "                           main walk's step state (time into the step, period, forward step,\n"
         "                           support flags, planned centre of mass), type 4's kick step and\n"
         "                           the ball as that kick sees it\n"
         "  --help                   this text\n";
}

// The word printed after "tip=" in the summary line; without a tip it is "none". These are the
// same words that --tip accepts.
const char* RunnerOptions::tipName(Tip tip) {
  switch (tip) {
    case Tip::Front: return "front";
    case Tip::Back: return "back";
    case Tip::Left: return "left";
    case Tip::Right: return "right";
    default: return "none";
  }
}

// Begins the "ran=" part of the summary, to which Runner adds the key, command or target. With no
// task named it gives "idle".
const char* RunnerOptions::taskName(Task task) {
  switch (task) {
    case Task::Behaviour: return "behaviour";
    case Task::Getup: return "getup";
    case Task::Walk: return "walk";
    case Task::Skill: return "skill";
    case Task::Kick: return "kick";
    default: return "idle";
  }
}

// Returns -1 when the run should go ahead; otherwise the value is an exit status: 0 after --help,
// 2 after an error.
int RunnerOptions::parse(int argc, const char* const* argv) {
  int i = 1;
  int tasks = 0;
  // Prints one error and gives the status 2, so callers can write "return fail(...)". The format
  // takes up to two strings; one that needs none still ends in %s and is given an empty string.
  auto fail = [](const char* format, const char* a, const char* b = "") {
    std::fprintf(stderr, "runner: ");
    std::fprintf(stderr, format, a, b);
    std::fprintf(stderr, "\n(runner --help lists the options)\n");
    return 2;
  };
  // Type 4's stand-in tables: a file each, read in place of a compiled network.
  const struct {
    // Each row points at a field of this object. A new row is enough to have the option take one
    // value, refuse an empty name and require robot type 4; only the usage text needs its own
    // entry.
    const char* name;
    std::string* file;
  } tables[] = {{"--dovik-table", &dovikTable},
                {"--sprint-kick-shape", &sprintKickShape},
                {"--sprint-rot-shape", &sprintRotShape}};
  // Gives the field that the option fills, or null when the word is not a table option, so it
  // serves both as the test and as the place to store the name.
  auto tableFile = [&tables](const std::string& w) -> std::string* {
    for (const auto& t : tables)
      if (w == t.name) return t.file;
    return nullptr;
  };
  while (i < argc) {
    const std::string w = argv[i];
    // The number of value words the option takes.
    int n = 0;
    // This chain has to know every option, since a word it does not list is refused here. The
    // branches further down then rely on the values being present.
    if (w == "-h" || w == "--host" || w == "-p" || w == "--port" || w == "-t" || w == "--team" || w == "-u" ||
        w == "--unum" || w == "-r" || w == "--type" || w == "--tip" || w == "--lie-timeout" ||
        w == "--behaviour" || w == "--seconds" || w == "--data-dir" || w == "--log" || w == "--walk-first" ||
        w == "--run-first" || w == "--inclination" || tableFile(w) != nullptr)
      n = 1;
    else if (w == "--walk-after" || w == "--walk-first-to")
      n = 2;
    else if (w == "-b" || w == "--beam" || w == "--walk" || w == "--skill" || w == "--kick")
      n = 3;
    else if (w == "--help") {
      std::fputs(usage(), stdout);
      // Words after --help are not looked at, but an error in an option before it has already
      // ended the parse.
      return 0;
    } else if (w != "--getup" && w != "--wait-play-on" && w != "--from-walk" && w != "--play-on-after-kick" &&
             w != "--kick-once" && w != "--log-joints")
      return fail("unknown option '%s'", argv[i]);
    // The last value sits at i + n, which must be below argc. With "runner --seconds", argc is 2
    // and 1 + 1 >= 2 fails; with "runner --seconds 5", argc is 3 and it passes. Value words are
    // not tested for a leading dash, so negative coordinates work.
    if (i + n >= argc)
      return fail("option %s needs %s value(s)", argv[i], n == 1 ? "one" : n == 2 ? "two" : "three");
    // The first value, or an empty string for a plain flag, so v can be read in each branch.
    const char* v = n > 0 ? argv[i + 1] : "";

    if (w == "-h" || w == "--host") {
      if (*v == '\0') return fail("empty host for %s", argv[i]);
      host = v;
    } else if (w == "-p" || w == "--port") {
      if (!readInt(v, 1, 65535, port)) return fail("invalid port '%s': use 1 to 65535", v);
    } else if (w == "-t" || w == "--team") {
      teamName = v;
      bool ok = !teamName.empty() && teamName.size() <= 64;
      // Plain ASCII ranges are compared, so the result does not depend on the locale; accented
      // letters and spaces are refused.
      for (unsigned char c : teamName)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
          ok = false;
      if (!ok) return fail("invalid team name '%s': use 1 to 64 letters, digits, '_' or '-'", v);
    } else if (w == "-u" || w == "--unum") {
      if (!readInt(v, 1, 11, uniformNumber)) return fail("invalid uniform number '%s': use 1 to 11", v);
    } else if (w == "-r" || w == "--type") {
      if (!readInt(v, 0, 4, robotType)) return fail("invalid robot type '%s': use 0 to 4", v);
    } else if (w == "-b" || w == "--beam") {
      // Reading stops at the first bad number, yet the message shows the first of the three words
      // whichever one was wrong.
      if (!readFloat(argv[i + 1], beamX) || !readFloat(argv[i + 2], beamY) || !readFloat(argv[i + 3], beamHeading))
        return fail("invalid beam '%s ...': use three numbers X Y HEADING", v);
      hasBeam = true;
    } else if (w == "--tip") {
      const std::string s = v;
      if (s == "front") tip = Tip::Front;
      else if (s == "back") tip = Tip::Back;
      else if (s == "left") tip = Tip::Left;
      else if (s == "right") tip = Tip::Right;
      else return fail("invalid tip '%s': use front, back, left or right", v);
    } else if (w == "--lie-timeout") {
      if (!readFloat(v, lieTimeout) || lieTimeout <= 0 || lieTimeout > 600)
        return fail("invalid lie timeout '%s': use seconds above 0, at most 600", v);
    } else if (w == "--seconds") {
      if (!readFloat(v, seconds) || seconds <= 0 || seconds > 3600)
        return fail("invalid seconds '%s': use seconds above 0, at most 3600", v);
    } else if (w == "--walk-first") {
      // Zero is allowed here, unlike for --seconds, and counts as not given: the checks at the end
      // ask for walkFirst > 0.
      if (!readFloat(v, walkFirst) || walkFirst < 0 || walkFirst > 600)
        return fail("invalid walk time '%s': use seconds from 0 to 600", v);
    } else if (w == "--run-first") {
      if (!readFloat(v, runFirst) || runFirst < 0 || runFirst > 600)
        return fail("invalid run time '%s': use seconds from 0 to 600", v);
    } else if (w == "--inclination") {
      if (!readFloat(v, inclination) || inclination < -180 || inclination > 180)
        return fail("invalid inclination '%s': use degrees from -180 to 180", v);
      // A separate flag is needed because 0 degrees is a valid belief to set and could not mark
      // "not given".
      hasInclination = true;
    } else if (w == "--walk-after") {
      if (!readFloat(argv[i + 1], afterX) || !readFloat(argv[i + 2], afterY))
        return fail("invalid walk target '%s ...': use two numbers X Y", v);
      walkAfter = true;
    } else if (w == "--walk-first-to") {
      if (!readFloat(argv[i + 1], walkFirstX) || !readFloat(argv[i + 2], walkFirstY))
        return fail("invalid walk point '%s ...': use two numbers X Y", v);
      hasWalkFirstTo = true;
    } else if (w == "--data-dir") {
      if (*v == '\0') return fail("empty directory for %s", argv[i]);
      dataDir = v;
    } else if (std::string* file = tableFile(w)) {
      // An empty name has to be refused, because an empty string in the field means that no table
      // was asked for.
      if (*v == '\0') return fail("empty file name for %s", argv[i]);
      *file = v;
    } else if (w == "--log") {
      // Likewise an empty logFile stands for no log, which the --log-joints check relies on.
      if (*v == '\0') return fail("empty file name for %s", argv[i]);
      logFile = v;
    } else if (w == "--wait-play-on") {
      waitPlayOn = true;
    } else if (w == "--from-walk") {
      fromWalk = true;
    } else if (w == "--play-on-after-kick") {
      playOnAfterKick = true;
    } else if (w == "--kick-once") {
      kickOnce = true;
    } else if (w == "--log-joints") {
      logJoints = true;
    } else {
      // Only the options that name a thing to run should get here. An option added to the value
      // count above but given no branch of its own would also land here, be counted as a task and
      // end up in the skill and kick code, which reads three values.
      ++tasks;
      if (w == "--behaviour") {
        if (*v == '\0') return fail("empty key for %s", argv[i]);
        task = Task::Behaviour;
        behaviourKey = v;
      } else if (w == "--getup") {
        task = Task::Getup;
      } else if (w == "--walk") {
        // Side is kept as typed, positive to the left; Runner negates it when it calls the walk.
        if (!readFloat(argv[i + 1], walkForward) || !readFloat(argv[i + 2], walkSide) ||
            !readFloat(argv[i + 3], walkTurn))
          return fail("invalid walk '%s ...': use three numbers FWD SIDE TURN", v);
        task = Task::Walk;
      } else {
        // The accepted names have to match Runner's steps, which do not refuse unknown ones:
        // skillStep handles any name but sprint, run and gait4 as sprint-rot, and kickStep handles
        // any unlisted name as push.
        const std::string name = v;
        if (w == "--skill" && name != "sprint" && name != "sprint-rot" && name != "run" && name != "gait4")
          return fail("unknown skill '%s': use sprint, sprint-rot, run or gait4", v);
        if (w == "--kick" && name != "slow-long" && name != "pass-medium" && name != "dovik" && name != "push")
          return fail("unknown kick '%s': use slow-long, pass-medium, dovik or push", v);
        if (!readFloat(argv[i + 2], targetX) || !readFloat(argv[i + 3], targetY))
          return fail("invalid target of %s '%s': use two numbers X Y", argv[i], v);
        task = w == "--skill" ? Task::Skill : Task::Kick;
        // The field is shared: a data key for --behaviour, a skill or kick name here. Tests on it
        // therefore look at the task as well, so that a behaviour file keyed "dovik" is not taken
        // for the kick.
        behaviourKey = name;
      }
      // Tested after the values are read, so a bad value in the second task is reported first.
      // Naming the same task twice is refused too, whereas other options may be repeated and the
      // last one counts.
      if (tasks > 1) return fail("%s: name only one thing to run", argv[i]);
    }
    // Steps over the option and its values: --beam at index 1 takes indexes 2 to 4, and the next
    // option is read at 5.
    i += 1 + n;
  }
  // Only the body with toes has the joints and networks of these.
  const bool toes = (task == Task::Skill && (behaviourKey == "sprint-rot" || behaviourKey == "gait4")) ||
                    (task == Task::Kick && behaviourKey == "dovik");
  // Tested after the loop so that "--kick dovik 5 0 -r 4" passes although the type comes last.
  if (toes && robotType != 4) return fail("%s needs robot type 4 (-r 4)", behaviourKey.c_str());
  if (walkFirst > 0 && task != Task::Skill) return fail("--walk-first needs --skill%s", "");
  // "--walk-first 0" does not satisfy this, as there would be no walk to head for the point.
  if (hasWalkFirstTo && walkFirst <= 0) return fail("--walk-first-to needs --walk-first%s", "");
  if (runFirst > 0 && !(task == Task::Skill && behaviourKey == "sprint"))
    return fail("--run-first needs --skill sprint%s", "");
  if (walkAfter && task != Task::Skill && task != Task::Getup)
    return fail("--walk-after needs --skill or --getup%s", "");
  // A table needs type 4 whatever the task is, even when the run would not play the network it
  // replaces.
  for (const auto& t : tables)
    if (!t.file->empty() && robotType != 4) return fail("%s needs robot type 4 (-r 4)", t.name);
  if (playOnAfterKick && task != Task::Kick) return fail("--play-on-after-kick needs --kick%s", "");
  if (kickOnce && !(task == Task::Kick && behaviourKey == "dovik")) return fail("--kick-once needs --kick dovik%s", "");
  if (logJoints && logFile.empty()) return fail("--log-joints needs --log%s", "");
  if (fromWalk && task != Task::Getup) return fail("--from-walk needs --getup%s", "");
  if (hasInclination && task != Task::Getup) return fail("--inclination needs --getup%s", "");
  // Differs from both exit statuses, so the caller can tell "go on" from "exit with 0".
  return -1;
}
