#ifndef TESTS_SUPPORT_FAKESERVERAGENT_H
#define TESTS_SUPPORT_FAKESERVERAGENT_H

#include "agent/TovAgentH.h"
#include "support/FakeServer.h"

// A field player (robot type 0) built against a fake server that answers the
// scene message with the first recorded perception for this uniform number on
// the left side.
class FakeServerAgent {
 public:
  // Never destroyed, as in the program: call it once per server.
  static agent::TovAgentH* connect(FakeServer& server, int unum);

  // The agent of one suite (Suite: its fixture) on a fake server of its own, connected on the first
  // call: suites leave state another does not expect.
  template <class Suite>
  static agent::TovAgentH& suiteAgent(int unum) {
    static FakeServer* server = new FakeServer();
    static agent::TovAgentH* agent = connect(*server, unum);
    return *agent;
  }
};

#endif
