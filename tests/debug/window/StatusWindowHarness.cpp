// Drives the status window from its agent-thread side for the X test script:
// reads one command per line on standard input, answers one line each.
//
//   start SECONDS      start the GUI thread, wait up to SECONDS for the window
//   show NAME TEXT     showVariable(NAME, TEXT); NAME has no blanks
//   showf NAME VALUE   showVariable(NAME, float)
//   sync               wait until the GUI thread applied every queued value
//   flags              paused, stepRequested, cycleTimeMs, started
//   xid                the window's X id
//   controls           root coordinates of the centres of Pause, NextStep, spin button
//   label NAME         the text the row of NAME shows
//   delete             queue a delete event for the window, as a close button would
//   mapped             whether the window is on screen
//   locale             "%.1f" of 0.5 and strtod("0.25") on this thread
//   quit
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "debug/StatusWindow.h"
#include "geometry/Singleton.h"
#include "world/WorldState.h"

namespace {

bool waitFor(double seconds, bool (*done)(StatusWindow&), StatusWindow& sw) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done(sw)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done(sw);
}

void printCentre(const char* name, GtkWidget* widget) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  // Allocations are relative to the widget's GDK window; buttons have none of
  // their own, so this is the toplevel's.
  gint ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_parent_window(widget), &ox, &oy);
  std::printf("%s %d %d\n", name, ox + a.x + a.width / 2, oy + a.y + a.height / 2);
}

}  // namespace

int main(int argc, char** argv) {
  int unum = 0;
  bool controls = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--controls") controls = true;
    if (arg == "--unum" && i + 1 < argc) unum = std::atoi(argv[++i]);
  }
  Singleton<WorldState>::getInstance().setUnum(unum);

  StatusWindow& sw = Singleton<StatusWindow>::getInstance();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "start") {
      double seconds = 5;
      in >> seconds;
      sw.start(controls);
      waitFor(seconds, [](StatusWindow& w) { return w.started.load(); }, sw);
      std::printf("started %d\n", sw.started.load() ? 1 : 0);
    } else if (cmd == "show" || cmd == "showf") {
      std::string name, text;
      in >> name;
      std::getline(in >> std::ws, text);
      if (cmd == "show")
        sw.showVariable(name, text);
      else
        sw.showVariable(name, static_cast<float>(std::atof(text.c_str())));
      std::printf("ok\n");
    } else if (cmd == "sync") {
      bool done = waitFor(3, [](StatusWindow& w) {
        boost::mutex::scoped_lock lock(updateListMutex);
        return w.updateList.empty();
      }, sw);
      std::printf("sync %d\n", done ? 1 : 0);
    } else if (cmd == "flags") {
      std::printf("flags %d %d %g %d\n", sw.paused.load() ? 1 : 0, sw.stepRequested.load() ? 1 : 0,
                  static_cast<double>(sw.cycleTimeMs.load()), sw.started.load() ? 1 : 0);
    } else if (cmd == "xid") {
      gdk_threads_enter();
      unsigned long id = GDK_WINDOW_XID(gtk_widget_get_window(sw.window));
      gdk_threads_leave();
      std::printf("xid 0x%lx\n", id);
    } else if (cmd == "controls") {
      gdk_threads_enter();
      GList* rows = gtk_container_get_children(GTK_CONTAINER(sw.box));
      GList* items = gtk_container_get_children(GTK_CONTAINER(rows->data));
      const char* names[] = {"label", "pause", "next", "spin"};
      int i = 0;
      for (GList* it = items; it && i < 4; it = it->next, ++i) printCentre(names[i], GTK_WIDGET(it->data));
      g_list_free(items);
      g_list_free(rows);
      gdk_threads_leave();
      std::printf("end\n");
    } else if (cmd == "label") {
      std::string name;
      in >> name;
      auto it = sw.labels.find(name);
      gdk_threads_enter();
      std::string text = it == sw.labels.end() ? "<none>" : gtk_label_get_text(it->second);
      gdk_threads_leave();
      std::printf("label %s\n", text.c_str());
    } else if (cmd == "delete") {
      gdk_threads_enter();
      GdkEvent* event = gdk_event_new(GDK_DELETE);
      event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(sw.window)));
      event->any.send_event = TRUE;
      gdk_event_put(event);
      gdk_event_free(event);
      gdk_threads_leave();
      std::printf("ok\n");
    } else if (cmd == "mapped") {
      gdk_threads_enter();
      int mapped = gtk_widget_get_mapped(sw.window) ? 1 : 0;
      gdk_threads_leave();
      std::printf("mapped %d\n", mapped);
    } else if (cmd == "locale") {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", 0.5);
      std::printf("locale %s %g\n", text, std::strtod("0.25", nullptr));
    } else if (cmd == "quit") {
      std::printf("bye\n");
      return 0;
    } else {
      std::printf("unknown %s\n", cmd.c_str());
    }
  }
  return 0;
}
