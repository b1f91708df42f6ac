// The status window's GTK side, a module of its own that StatusWindow::start loads.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "debug/StatusWindow.h"

namespace {

// Set by statusWindowGui() before it returns the table, so functions reached through the table can
// rely on it.
const StatusWindowHooks* hooks = nullptr;

// Set on the GUI thread only.
thread_local bool onGuiThread = false;

// SIGIO would end the process by default. The handler applies to the whole process, not just the
// GUI thread.
void ignoreSignal(int) {}

// Closing the window only hides it: labels may still be updated afterwards,
// and a hidden window must not leave the player paused with no button left.
gboolean statusWindowDeleted(GtkWidget* widget, GdkEvent*, gpointer data) {
  StatusWindow* sw = static_cast<StatusWindow*>(data);
  gtk_widget_hide(widget);
  sw->paused = false;
  sw->stepRequested = false;
  // TRUE stops GTK's default handling, which would destroy the window and its labels.
  return TRUE;
}

void cycleTimeSpinButtonChanged(GtkSpinButton* spinButton, void* window) {
  StatusWindow* sw = static_cast<StatusWindow*>(window);
  sw->cycleTimeMs = static_cast<float>(gtk_spin_button_get_value_as_int(spinButton));
}

// Shows the oldest queued value (one per idle call, as many calls as values).
int showQueuedValue(void* window) {
  StatusWindow* sw = static_cast<StatusWindow*>(window);
  // Idle callbacks added with g_idle_add run without the GDK lock, so it is taken here. The list
  // mutex is only taken inside it and released before the label is touched, which keeps the agent
  // thread's wait for the list short.
  gdk_threads_enter();
  LabelUpdate update{nullptr, std::string()};
  bool have = false;
  {
    boost::mutex::scoped_lock lock(*hooks->updateListMutex);
    if (!sw->updateList.empty()) {
      update = std::move(sw->updateList.front());
      sw->updateList.pop_front();
      have = true;
    }
  }
  // Setting an unchanged text would cost a needless redraw.
  if (have && update.text != gtk_label_get_text(update.label)) {
    gtk_label_set_text(update.label, update.text.c_str());
  }
  gdk_threads_leave();
  // FALSE removes this idle source; each queueUpdate() adds its own.
  return FALSE;
}

// Builds the window and then stays in the GTK main loop. On a failed start it returns with started
// still false, so the StatusWindow methods that check it do nothing.
void run(StatusWindow& sw) {
  onGuiThread = true;
  signal(SIGIO, ignoreSignal);

  // GTK would otherwise call setlocale(LC_ALL, "") on this thread, changing
  // how the agent thread prints and reads numbers.
  gtk_disable_setlocale();
#if !GLIB_CHECK_VERSION(2, 32, 0)
  g_thread_init(nullptr);
#endif
  // Has to come before the first gdk_threads_enter() and before GTK is initialised.
  gdk_threads_init();
  gdk_threads_enter();
  if (!gtk_init_check(nullptr, nullptr)) {
    gdk_threads_leave();
    fprintf(stderr, "Status window disabled: cannot open display\n");
    return;
  }

  sw.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* window = sw.window;

  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(gdk_screen_get_default(), 0, &monitor);
  // A quarter by a third of the monitor lets twelve windows tile it: 480 by 360 on a 1920 by 1080
  // screen.
  sw.windowWidth = monitor.width / 4;
  sw.windowHeight = monitor.height / 3;
  gtk_widget_set_size_request(window, sw.windowWidth, sw.windowHeight);

  const int n = hooks->uniformNumber();
  // Four columns by three rows; the column never goes negative, so a player
  // without a number still lands on screen.
  const int column = (((n - 1) % 4) + 4) % 4;
  // Number 7 gets column 2, row 1; number 13 wraps round to the place of number 1. Number 0 gets
  // column 3, row 0.
  const int row = ((n - 1) / 4) % 3;
  gtk_window_move(GTK_WINDOW(window), column * sw.windowWidth, row * sw.windowHeight);

  const std::string title = "Agent " + std::to_string(n);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());

  sw.box = gtk_vbox_new(FALSE, 2);
  gtk_container_add(GTK_CONTAINER(window), sw.box);
  // The handler's data is the key map, not the StatusWindow, because the hook casts it to that
  // map.
  g_signal_connect(window, "key_press_event", G_CALLBACK(hooks->keyPressed), &sw.keyCallbacks);
  g_signal_connect(window, "delete-event", G_CALLBACK(statusWindowDeleted), &sw);

  GtkWidget* top = gtk_hbox_new(FALSE, 2);
  gtk_box_pack_start(GTK_BOX(top), gtk_label_new(title.c_str()), FALSE, FALSE, 5);

  if (sw.debugControls) {
    GtkWidget* pause = gtk_toggle_button_new_with_label("Pause");
    g_signal_connect(pause, "toggled", G_CALLBACK(hooks->paused), &sw);
    gtk_box_pack_start(GTK_BOX(top), pause, FALSE, FALSE, 5);

    GtkWidget* next = gtk_button_new_with_label("NextStep");
    g_signal_connect(next, "clicked", G_CALLBACK(hooks->nextStep), &sw);
    gtk_box_pack_start(GTK_BOX(top), next, FALSE, FALSE, 5);

    GtkWidget* spin = gtk_spin_button_new_with_range(0, 100, 5);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 0);
    g_signal_connect(spin, "value-changed", G_CALLBACK(cycleTimeSpinButtonChanged), &sw);
    gtk_box_pack_start(GTK_BOX(top), spin, TRUE, FALSE, 5);
  }

  gtk_box_pack_start(GTK_BOX(sw.box), top, FALSE, FALSE, 5);
  gtk_widget_show_all(window);

  // Set only once the box exists, as the agent thread adds rows to it after seeing this. The GDK
  // lock is still held, so such a call waits until gtk_main() releases it.
  sw.started = true;

  gtk_main();
  gdk_threads_leave();
}

// The caller must hold the GDK lock. Returns the value's label, the part that later updates
// change, and not the row.
GtkWidget* createLabel(StatusWindow& sw, const std::string& name, const std::string& text) {
  GtkWidget* row = gtk_hbox_new(FALSE, 2);
  gtk_box_pack_start(GTK_BOX(sw.box), row, FALSE, FALSE, 5);
  GtkWidget* value = gtk_label_new(text.c_str());
  GtkWidget* caption = gtk_label_new((name + ":").c_str());
  gtk_box_pack_start(GTK_BOX(row), caption, FALSE, FALSE, 5);
  gtk_box_pack_start(GTK_BOX(row), value, TRUE, TRUE, 5);
  gtk_widget_show_all(row);
  return value;
}

void addLabel(StatusWindow& sw, const std::string& name, const std::string& text) {
  gdk_threads_enter();
  GtkWidget* value = createLabel(sw, name, text);
  sw.labels[name] = GTK_LABEL(value);
  int width = 0, height = 0;
  gtk_widget_get_size_request(sw.window, &width, &height);
  const int rows = static_cast<int>(sw.labels.size());
  // Integer division makes the height grow in steps: 3 to 5 labels ask for one window height, 6 to
  // 8 for two. The window is never shrunk.
  const int wanted = sw.windowHeight * (rows / 3);
  if (height < wanted) gtk_widget_set_size_request(sw.window, sw.windowWidth, wanted);
  gdk_threads_leave();
}

// g_idle_add may be called from any thread, so the agent thread does not wait for the GDK lock
// here.
void queueUpdate(StatusWindow& sw) { g_idle_add(showQueuedValue, &sw); }

void addComboBox(StatusWindow& sw, const std::string& name, const std::vector<std::string>& items, int active,
                 void* callback) {
  gdk_threads_enter();
  GtkWidget* row = gtk_hbox_new(FALSE, 2);
  gtk_box_pack_start(GTK_BOX(sw.box), row, FALSE, FALSE, 5);
  GtkWidget* combo = gtk_combo_box_text_new();
  for (const std::string& item : items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), item.c_str());
  gtk_box_pack_start(GTK_BOX(row), gtk_label_new((name + ":").c_str()), FALSE, FALSE, 5);
  gtk_box_pack_start(GTK_BOX(row), combo, FALSE, FALSE, 5);
  gtk_widget_show_all(row);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
  // Connected after the initial selection is set, so that selection does not fire the callback.
  g_signal_connect(combo, "changed", G_CALLBACK(callback), nullptr);
  gdk_threads_leave();
}

void addKeyHandler(StatusWindow& sw, int key, KeyCallback callback) {
  gdk_threads_enter();
  // The GUI thread searches this map while handling a key, so it is changed only under the GDK
  // lock. Handlers of one key run in the order they were added.
  sw.keyCallbacks[key].push_back(callback);
  gdk_threads_leave();
}

void park() {
  // The GDK lock is not recursive: a thread that already holds it would wait for itself.
  if (!onGuiThread) gdk_threads_enter();
}

// Filled by position, so keep the order of the struct's fields; run and queueUpdate have the same
// type and could be swapped without a compile error.
const StatusWindowGui gui{run, addLabel, queueUpdate, addComboBox, addKeyHandler, park};

}  // namespace

// C linkage keeps the plain name that dlsym looks up. The hooks are kept by pointer, so they must
// outlive the GUI thread.
extern "C" __attribute__((visibility("default"))) const StatusWindowGui* statusWindowGui(
    const StatusWindowHooks* programHooks) {
  hooks = programHooks;
  return &gui;
}
