// Program entry of the behaviour runner (README.md beside it).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "agent/SharedObjects.h"
#include "agent/TovAgentH.h"
#include "geometry/Resources.h"
#include "geometry/Vector3f.h"
#include "skills/Dovik.h"
#include "skills/NeuralSprintRot.h"
#include "tools/runner/DataOverlay.h"
#include "tools/runner/DovikTable.h"
#include "tools/runner/Runner.h"
#include "tools/runner/RunnerOptions.h"
#include "tools/runner/ShapedNetwork.h"

namespace {

// The harness ends its players with SIGINT or SIGTERM: the summary still goes out.
extern "C" void onStopSignal(int) {
  // The summary has to come first: _Exit ends the process at once, without the static destructors
  // and atexit handlers that are unfit to run inside a signal handler.
  Runner::writeSummaryOnSignal();
  std::_Exit(1);
}

// Puts the robot type into a data key: "x%d" with type 4 becomes "x4". Only the first "%d" is
// replaced, and a key without one comes back unchanged.
std::string withType(std::string key, int type) {
  const std::size_t at = key.find("%d");
  if (at != std::string::npos) key.replace(at, 2, std::to_string(type));
  return key;
}

// A table that stands in for a compiled network; a bad file is reported.
template <class Table>
bool loadTable(Table& table, const std::string& path) {
  // load fills this text when it returns false; runMain turns that false into exit status 2.
  std::string error;
  if (table.load(path, error)) return true;
  std::fprintf(stderr, "runner: %s\n", error.c_str());
  return false;
}

// Works in a fixed order: options, data, tables, log, runner, player, then cycles until the runner
// is done. Input refused here ends with status 2 before the player is built; after a full run the
// status comes from Runner::finish.
int runMain(int argc, char** argv) {
  RunnerOptions options;
  const int status = options.parse(argc, argv);
  if (status >= 0) return status;

  // Static because agent::res points into its map for as long as the player runs.
  static DataOverlay overlay;
  if (!options.dataDir.empty()) {
    std::string error;
    if (!overlay.load(RESOURCES, options.dataDir, error)) {
      std::fprintf(stderr, "runner: %s\n", error.c_str());
      return 2;
    }
    agent::res = &overlay.map();
    std::fprintf(stderr, "runner: %zu data files replaced, %zu added from %s\n", overlay.replaced(), overlay.added(),
                 options.dataDir.c_str());
    for (const std::string& key : overlay.addedKeys())
      std::fprintf(stderr, "runner: warning: '%s' replaces no built-in data file (is its path relative to %s right?)\n",
                   key.c_str(), options.dataDir.c_str());
  }
  // Checked after the overlay is in place, so a behaviour file that exists only in dataDir counts
  // as well.
  if (options.task == RunnerOptions::Task::Behaviour &&
      agent::res->count(withType(options.behaviourKey, options.robotType)) == 0) {
    std::fprintf(stderr, "runner: no behaviour file '%s' in the data\n",
                 withType(options.behaviourKey, options.robotType).c_str());
    return 2;
  }

  // The network functions handed to the player below read these process-wide objects, so they are
  // filled first.
  if (!options.dovikTable.empty() && !loadTable(DovikTable::instance(), options.dovikTable)) return 2;
  if (!options.sprintKickShape.empty() && !loadTable(ShapedNetwork::kick(), options.sprintKickShape)) return 2;
  if (!options.sprintRotShape.empty() && !loadTable(ShapedNetwork::sprint(), options.sprintRotShape)) return 2;

  std::FILE* log = nullptr;
  if (options.logFile == "-") {
    log = stdout;
  } else if (!options.logFile.empty()) {
    log = std::fopen(options.logFile.c_str(), "w");
    if (log == nullptr) {
      std::perror(("runner: " + options.logFile).c_str());
      return 2;
    }
  }
  // setvbuf has to come before the first write to the stream.
  if (log != nullptr) setvbuf(log, nullptr, _IOLBF, 0);  // complete lines even when the harness stops us

  agent::initGlobalVariables(false, false);
  static Runner runner(options, log);
  // decideByPlayMode passes each decision to this pointer and does nothing while it is null, so it
  // is set before the first cycle.
  Runner::active = &runner;
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);

  // The third component carries the heading, not a height. Without a beam option the player gets a
  // null pointer.
  Vector3f* beam = options.hasBeam ? new Vector3f(options.beamX, options.beamY, options.beamHeading) : nullptr;
  auto* player = new agent::TovAgentH("nao" + std::to_string(options.robotType) + ".xml",
                                      static_cast<unsigned>(options.robotType), options.teamName,
                                      static_cast<unsigned>(options.uniformNumber), options.host, options.port, beam,
                                      false, "localhost", "");
  // Replaced between construction and the first exchange, so no cycle runs with the former kick
  // object.
  if (!options.dovikTable.empty()) player->dovikKick = new Dovik(&DovikTable::network);
  if (!options.sprintKickShape.empty() || !options.sprintRotShape.empty()) {
    // One new object serves both shapes; a shape that was not asked for is passed as null.
    player->neuralSprintRot =
        new NeuralSprintRot(options.sprintRotShape.empty() ? nullptr : &ShapedNetwork::sprintNetwork,
                            options.sprintKickShape.empty() ? nullptr : &ShapedNetwork::kickNetwork);
    // The replacement is a fresh object, so it has to be given this player's own walk.
    player->neuralSprintRot->setHandoverWalk(player->omniWalkZMP);
  }
  // The exchange comes once, before the cycles. done() is asked between cycles, so a cycle that
  // has begun is completed.
  player->startupExchange();
  while (!runner.done()) player->runOneCycle();
  return runner.finish();
}

}  // namespace

int main(int argc, char** argv) {
  int status = 1;
  try {
    status = runMain(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "runner: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "runner: unexpected error\n");
  }
  // _Exit need not flush stdio buffers, so pending output is written here. After an exception
  // status is still 1.
  std::fflush(nullptr);
  // The player's objects live for the process; no teardown.
  std::_Exit(status);
}
