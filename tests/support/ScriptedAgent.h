#ifndef TESTS_SUPPORT_SCRIPTEDAGENT_H
#define TESTS_SUPPORT_SCRIPTEDAGENT_H

#include "agent/TovAgentH.h"

// The decision-making agent with the goalkeeper's shot queries open to a
// test: each query answers the world state's result until a script is set.
class ScriptedAgent : public agent::TovAgentH {
 public:
  using TovAgentH::TovAgentH;

  // Builds an agent against a fake server that answers the scene message with
  // one recorded message for this uniform number on the left side. Never
  // destroyed, as in the program (ScriptedAgentTest keeps one per suite).
  static ScriptedAgent* build(unsigned robotType, unsigned unum);

  bool opponentShot(float* t) override;
  int shotInterception(float* q) override;
  bool goalCovered() override;

  bool scriptShot = false;
  bool shot = false;
  float shotTime = 0;
  bool scriptInterception = false;
  int crossing = -1;
  float crossingDistance = 100000;
  bool scriptCovered = false;
  bool covered = false;
};

// Puts a behaviour in an agent member's place for the swap's lifetime.
class MemberSwap {
 public:
  using Member = Behavior* agent::TovAgentH::*;
  MemberSwap(agent::TovAgentH& a, Member m, Behavior* replacement) : a(a), m(m), saved(a.*m) { a.*m = replacement; }
  ~MemberSwap() { a.*m = saved; }
  MemberSwap(const MemberSwap&) = delete;
  MemberSwap& operator=(const MemberSwap&) = delete;

 private:
  agent::TovAgentH& a;
  Member m;
  Behavior* saved;
};

#endif
