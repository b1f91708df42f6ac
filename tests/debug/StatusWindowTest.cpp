/*
 * Tests the status window without starting its GUI thread: number formatting, state before the
 * start, and the GTK handlers. The handlers are plain functions, so the tests call them directly
 * with a null widget and pass the window or its callback map as the user data pointer.
 */
#include <string>
#include <vector>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "debug/StatusWindow.h"

TEST(StatusWindow, ToStringWithPrecisionFive) {
  // Five significant digits, not decimals: 3.14159265 becomes 3.1416, and 1e6 turns to exponent
  // form because its exponent 6 is not below the precision 5.
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.1f, "0.1"}, {2.0f, "2"}, {3.14159265f, "3.1416"}, {1e6f, "1e+06"}, {-0.000012345f, "-1.2345e-05"},
               {0.0f, "0"}};
  for (const Case& c : cases) EXPECT_EQ(to_string_with_precision(c.value, 5), c.text) << c.value;
}

TEST(StatusWindow, NeverStartedDropsValuesAndNeverPauses) {
  StatusWindow sw;
  sw.showVariable("agentState", 3.0f);
  sw.showVariable("Now executing: ", std::string("Walk"));
  EXPECT_FALSE(sw.started);
  EXPECT_TRUE(sw.labels.empty());
  EXPECT_TRUE(sw.updateList.empty());
  EXPECT_FALSE(sw.paused);
  EXPECT_FALSE(sw.stepRequested);
  EXPECT_EQ(sw.cycleTimeMs, 0.0f);
  sw.registerKeyPressed(65, nullptr);
  EXPECT_TRUE(sw.keyCallbacks.empty());
}

TEST(StatusWindow, ControlHandlers) {
  StatusWindow sw;
  pausedCallback(nullptr, &sw);
  EXPECT_TRUE(sw.paused);
  pausedCallback(nullptr, &sw);
  EXPECT_FALSE(sw.paused);

  sw.paused = true;
  nextStepCallback(nullptr, &sw);
  EXPECT_FALSE(sw.paused);
  EXPECT_TRUE(sw.stepRequested);
}

namespace {

std::vector<std::string> calls;
int first(GtkWidget*, GdkEventKey*, void* data) {
  calls.push_back(data ? "first" : "first without data");
  return 1;  // results are ignored
}
int second(GtkWidget*, GdkEventKey*, void*) {
  calls.push_back("second");
  return 1;
}

}  // namespace

TEST(StatusWindow, KeyDispatchRunsCallbacksInOrderAndNeverStopsTheEvent) {
  StatusWindow sw;
  // Registering first twice must run it twice. It records a different text for null data, so the
  // expected result also proves that the dispatch passes non-null data.
  sw.keyCallbacks[GDK_KEY_a].push_back(first);
  sw.keyCallbacks[GDK_KEY_a].push_back(second);
  sw.keyCallbacks[GDK_KEY_a].push_back(first);

  GdkEventKey event{};
  event.type = GDK_KEY_PRESS;
  event.keyval = GDK_KEY_a;
  calls.clear();
  EXPECT_FALSE(statusWindowKeyPressed(nullptr, &event, &sw.keyCallbacks));
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));

  calls.clear();
  // Neither an unbound key nor the release of a bound one may run a callback; calls is not cleared
  // in between, so the last check covers both.
  event.keyval = GDK_KEY_b;
  EXPECT_FALSE(statusWindowKeyPressed(nullptr, &event, &sw.keyCallbacks));
  event.type = GDK_KEY_RELEASE;
  event.keyval = GDK_KEY_a;
  EXPECT_FALSE(statusWindowKeyPressed(nullptr, &event, &sw.keyCallbacks));
  EXPECT_TRUE(calls.empty());
}
