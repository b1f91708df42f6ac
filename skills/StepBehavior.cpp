/*
 * Reads a compact step text from XML and plays it back as joint targets against the game clock.
 * parse() hands each `steps` element to readSteps(), which appends to `steps` through addStep()
 * and addMove(). init() has to run before execute(), since it sets the start and apply times by
 * which the first step is judged. execute() then works on the step at `currentStep` and moves on
 * when it is done, and finished() turns true once that index has passed the last step.
 */
#include "skills/StepBehavior.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "debug/Logger.h"
#include "geometry/Angle.h"
#include "geometry/Singleton.h"
#include "geometry/XMLNode.h"
#include "physics/AgentModel.h"
#include "physics/Joint.h"
#include "physics/JointControl.h"
#include "skills/TextCursor.h"
#include "skills/XmlDocumentReader.h"
#include "world/WorldState.h"

StepBehavior::StepBehavior() : StepBehavior(std::string()) {}

StepBehavior::StepBehavior(const std::string& name) : Behavior(name) {}

void StepBehavior::parse(xmlDoc* doc) {
  XMLNode root =
      XmlDocumentReader::requireRoot(doc, {"StepBehavior"}, "D1, skills/StepBehavior(39): Invalid file type %s\n");
  name = root.getAttributeValue("name");
  // The result of readSteps() is not used: a text that breaks off keeps the steps read so far, and
  // a further `steps` element is still appended after them.
  for (XMLNode child = root.getChildren(); !(child == XMLNode()); child = child.getNext()) {
    if (child.getName() != "steps") continue;
    readSteps(child.getContent());
  }
}

// As an example, "3=45:60,22=0.5;" gives one step: entry 3 stores angle 45 and speed 60, entry 22
// sets the wait to 0.5, and ';' closes the step. An entry may end in a mode, as in "_1:2,80,0.1"
// for mode 1, tolerance 2, pow 80 and addPow 0.1; mode 0 takes the tolerance alone.
bool StepBehavior::readSteps(const std::string& text) {
  TextCursor in(text);
  const char* problem = nullptr;

  while (problem == nullptr && !in.atEnd()) {
    // Keyed by joint, so a repeated id overrides the earlier entry and the moves come out in joint
    // order.
    std::map<int, std::pair<float, float>> entries;
    float wait = -1;
    int entryCount = 0;
    bool complete = false;
    float mode = 0, tolerance = 1.5f, pow = 100, addPow = 0.05f;

    while (!complete) {
      // Reset for each entry, so the step gets the mode values of the last entry read, or these
      // defaults if that one has none.
      mode = 0;
      tolerance = 1.5f;
      pow = 100;
      addPow = 0.05f;
      int id = 0;
      char separator = 0;
      float angle = 0;
      float speed = 100;
      char c = 0;
      if (!in.readInt(id) || !in.readChar(separator) || !in.readFloat(angle)) {
        problem = "an entry is incomplete";
        break;
      }
      bool more = in.readChar(c);
      if (more && c == ':') {
        if (!in.readFloat(speed)) {
          problem = "a speed is missing";
          break;
        }
        more = in.readChar(c);
      }
      if (id > 22) {
        // An unknown id closes the step; a step without entries is dropped.
        complete = entryCount > 0;
        if (!complete) break;
        continue;
      }
      if (more && c == '_') {
        bool ok = in.readFloat(mode);
        more = ok && in.readChar(c);
        if (ok && more && c == ':') {
          char skip = 0;
          if (mode == 0) {
            ok = in.readFloat(tolerance);
          } else {
            ok = in.readFloat(tolerance) && in.readChar(skip) && in.readFloat(pow) && in.readChar(skip) &&
                 in.readFloat(addPow);
          }
          more = ok && in.readChar(c);
        }
        if (!ok) {
          problem = "a mode is incomplete";
          break;
        }
      }
      if (id == 22) {
        wait = angle;
      } else {
        entries[id] = std::make_pair(angle, speed);
      }
      ++entryCount;
      if (separator != '=' || (more && c == ';')) {
        complete = true;
      } else if (!more) {
        // The text ended after a whole entry: keep the step it closes.
        problem = "the last step lacks its ';'";
        complete = true;
      }
    }

    // `complete` is false either after a problem, which drops the half-read step and ends the
    // outer loop, or after an unknown id in an empty step, where reading goes on with the text
    // behind it.
    if (!complete) continue;
    addStep(wait, mode, tolerance, pow, addPow);
    int index = static_cast<int>(steps.size()) - 1;
    for (const auto& entry : entries)
      if (entry.first >= 0 && entry.first <= 21) addMove(index, entry.first, entry.second.first, entry.second.second);
  }

  if (problem != nullptr) {
    std::fprintf(stderr, "Step behaviour %s: step text stops where %s (%zu steps read)\n", name.c_str(), problem,
                 steps.size());
    return false;
  }
  return true;
}

void StepBehavior::addStep(float wait, float mode, float tolerance, float pow, float addPow) {
  Step step;
  step.wait = wait;
  step.mode = mode;
  step.tolerance = tolerance;
  step.pow = pow;
  step.addPow = addPow;
  steps.push_back(std::move(step));
}

// `moves` and `speeds` grow together, so index k means the same joint in both; execute() relies on
// that.
void StepBehavior::addMove(int step, int joint, float angle, float speed) {
  if (step < 0 || step >= static_cast<int>(steps.size()) || joint < 0 || joint > 21) return;
  steps[step].moves.emplace_back(joint, angle);
  steps[step].speeds.emplace_back(joint, speed);
}

void StepBehavior::init() {
  const float t = Singleton<WorldState>::getInstance().gameTime;
  startTime = t;
  currentStep = 0;
  stepStartTime = t;
  // The default wait of -1 puts the apply time in the past, so the targets go out without delay.
  if (!steps.empty()) stepApplyTime = t + steps[0].wait;
  finishReported = false;
  Singleton<JointControl>::getInstance().resetPID();
}

void StepBehavior::execute() {
  const float t = Singleton<WorldState>::getInstance().gameTime;
  // The time check keeps a second call at the same game time from advancing the step twice.
  if (currentStep < static_cast<int>(steps.size()) && t != lastExecTime) {
    JointControl& control = Singleton<JointControl>::getInstance();
    AgentModel& model = Singleton<AgentModel>::getInstance();
    const Step& step = steps[currentStep];
    bool done;
    // This limit counts from the start of the step, wait included: with a wait of 3 the step ends
    // before its targets are sent.
    if (t - stepStartTime > 2) {
      done = true;
    } else if (stepApplyTime > t) {
      done = false;
    } else {
      // Stays true unless some joint is out of tolerance, so a step without moves is a plain pause
      // that ends with its wait.
      done = true;
      for (std::size_t k = 0; k < step.moves.size(); ++k) {
        const int j = step.moves[k].first;
        const float g = step.moves[k].second;
        Joint* joint = model.getJoint(j);
        const float a = joint != nullptr ? joint->getAngle() : 0.0f;
        control.setJointTarget(j, g, -1, -1, -1);
        control.setMaxSpeed(j, step.speeds[k].second);
        if (std::fabs(GetNormalizeAngleDeg(g - a)) > step.tolerance) done = false;
      }
    }
    control.setFastControlerParameters(step.pow, step.addPow);
    Logger& logger = Singleton<Logger>::getInstance();
    // Runs on waiting cycles too, so the controller is still driven while no new targets are set.
    if (step.mode == 0) {
      logger.LogActionN(1, "in step %4.2f execute with PREController with trh=%4.2f", static_cast<double>(currentStep),
                        static_cast<double>(step.tolerance));
      control.commit();
    } else {
      logger.LogActionN(1, "in step %4.2f execute with FASTController trh=%4.2f , Pow=%4.2f ,addPow=%4.2f ",
                        static_cast<double>(currentStep), static_cast<double>(step.tolerance),
                        static_cast<double>(step.pow), static_cast<double>(step.addPow));
      control.fastExecute();
    }
    if (done) {
      stepStartTime = t;
      ++currentStep;
      if (currentStep < static_cast<int>(steps.size())) stepApplyTime = t + steps[currentStep].wait;
    }
  }
  lastExecTime = t;
}

bool StepBehavior::finished() {
  // Also true from the start when there are no steps; the message appears once per init().
  if (currentStep != static_cast<int>(steps.size())) return false;
  if (!finishReported) {
    finishReported = true;
    std::fprintf(stderr, "D1, skills/StepBehavior(252): %s is finished\n", name.c_str());
    std::fflush(stderr);
  }
  return true;
}
