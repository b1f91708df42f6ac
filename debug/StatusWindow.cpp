#include "debug/StatusWindow.h"

#include <csignal>
#include <cstdio>
#include <sstream>

#include <boost/thread/thread.hpp>
#include <gtk/gtk.h>

#include "geometry/Singleton.h"
#include "world/WorldState.h"

boost::mutex updateListMutex;

namespace {

// Set on the GUI thread only.
thread_local bool onGuiThread = false;

// The agent thread may be storing the command-line number while the GUI
// thread reads it, so the read is atomic whichever way the number is kept.
int loadNumber(const int& number) { return __atomic_load_n(&number, __ATOMIC_ACQUIRE); }
[[maybe_unused]] int loadNumber(const std::atomic<int>& number) { return number.load(); }

int currentUniformNumber() { return loadNumber(Singleton<WorldState>::getInstance().unum); }

// Closing the window only hides it: labels may still be updated afterwards,
// and a hidden window must not leave the player paused with no button left.
gboolean statusWindowDeleted(GtkWidget* widget, GdkEvent*, gpointer data) {
  StatusWindow* sw = static_cast<StatusWindow*>(data);
  gtk_widget_hide(widget);
  sw->paused = false;
  sw->stepRequested = false;
  return TRUE;
}

}  // namespace

StatusWindow::StatusWindow()
    : paused(false),
      stepRequested(false),
      debugControls(false),
      cycleTimeMs(0.0f),
      window(nullptr),
      box(nullptr),
      started(false),
      windowHeight(0),
      windowWidth(0) {}

StatusWindow::~StatusWindow() {
  // At exit the GUI thread is still running. Taking the GDK lock for good
  // parks it before its next callback, so it never touches a member that is
  // being destroyed. When GTK itself ends the process from the GUI thread
  // (lost display), that thread already holds the lock and must not wait.
  if (started && !onGuiThread) gdk_threads_enter();
}

void StatusWindow::start(bool debugControls) {
  this->debugControls = debugControls;
  boost::thread gui(&StatusWindow::_start, this);
  gui.detach();
}

void StatusWindow::_start() {
  onGuiThread = true;
  signal(SIGIO, my_handler);

  // GTK would otherwise call setlocale(LC_ALL, "") on this thread, changing
  // how the agent thread prints and reads numbers.
  gtk_disable_setlocale();
#if !GLIB_CHECK_VERSION(2, 32, 0)
  g_thread_init(nullptr);
#endif
  gdk_threads_init();
  gdk_threads_enter();
  if (!gtk_init_check(nullptr, nullptr)) {
    gdk_threads_leave();
    fprintf(stderr, "Status window disabled: cannot open display\n");
    return;
  }

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);

  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(gdk_screen_get_default(), 0, &monitor);
  windowWidth = monitor.width / 4;
  windowHeight = monitor.height / 3;
  gtk_widget_set_size_request(window, windowWidth, windowHeight);

  const int n = currentUniformNumber();
  // Four columns by three rows; the column never goes negative, so a player
  // without a number still lands on screen.
  const int column = (((n - 1) % 4) + 4) % 4;
  const int row = ((n - 1) / 4) % 3;
  gtk_window_move(GTK_WINDOW(window), column * windowWidth, row * windowHeight);

  const std::string title = "Agent " + std::to_string(n);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());

  box = gtk_vbox_new(FALSE, 2);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(window, "key_press_event", G_CALLBACK(statusWindowKeyPressed), &keyCallbacks);
  g_signal_connect(window, "delete-event", G_CALLBACK(statusWindowDeleted), this);

  GtkWidget* top = gtk_hbox_new(FALSE, 2);
  gtk_box_pack_start(GTK_BOX(top), gtk_label_new(title.c_str()), FALSE, FALSE, 5);

  if (debugControls) {
    GtkWidget* pause = gtk_toggle_button_new_with_label("Pause");
    g_signal_connect(pause, "toggled", G_CALLBACK(pausedCallback), this);
    gtk_box_pack_start(GTK_BOX(top), pause, FALSE, FALSE, 5);

    GtkWidget* next = gtk_button_new_with_label("NextStep");
    g_signal_connect(next, "clicked", G_CALLBACK(nextStepCallback), this);
    gtk_box_pack_start(GTK_BOX(top), next, FALSE, FALSE, 5);

    GtkWidget* spin = gtk_spin_button_new_with_range(0, 100, 5);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 0);
    g_signal_connect(spin, "value-changed", G_CALLBACK(cycleTimeSpinButtonChanged), this);
    gtk_box_pack_start(GTK_BOX(top), spin, TRUE, FALSE, 5);
  }

  gtk_box_pack_start(GTK_BOX(box), top, FALSE, FALSE, 5);
  gtk_widget_show_all(window);

  started = true;

  gtk_main();
  gdk_threads_leave();
}

void StatusWindow::showVariable(std::string name, std::string text) {
  if (!started) return;

  auto it = labels.find(name);
  if (it != labels.end()) {
    LabelUpdate update{it->second, text};
    {
      boost::mutex::scoped_lock lock(updateListMutex);
      updateList.push_back(std::move(update));
    }
    g_idle_add(_showVariable, &updateList);
    return;
  }

  gdk_threads_enter();
  GtkWidget* value = createLabel(name, text);
  labels[name] = GTK_LABEL(value);
  int width = 0, height = 0;
  gtk_widget_get_size_request(window, &width, &height);
  const int rows = static_cast<int>(labels.size());
  const int wanted = windowHeight * (rows / 3);
  if (height < wanted) gtk_widget_set_size_request(window, windowWidth, wanted);
  gdk_threads_leave();
}

void StatusWindow::showVariable(std::string name, float value) {
  if (!started) return;
  showVariable(std::move(name), to_string_with_precision(value, 5));
}

GtkWidget* StatusWindow::createLabel(std::string name, std::string text) {
  GtkWidget* row = gtk_hbox_new(FALSE, 2);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 5);
  GtkWidget* value = gtk_label_new(text.c_str());
  GtkWidget* caption = gtk_label_new((name + ":").c_str());
  gtk_box_pack_start(GTK_BOX(row), caption, FALSE, FALSE, 5);
  gtk_box_pack_start(GTK_BOX(row), value, TRUE, TRUE, 5);
  gtk_widget_show_all(row);
  return value;
}

GtkWidget* StatusWindow::createComboBox(std::string name, std::vector<std::string> items) {
  GtkWidget* row = gtk_hbox_new(FALSE, 2);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 5);
  GtkWidget* combo = gtk_combo_box_text_new();
  for (const std::string& item : items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), item.c_str());
  gtk_box_pack_start(GTK_BOX(row), gtk_label_new((name + ":").c_str()), FALSE, FALSE, 5);
  gtk_box_pack_start(GTK_BOX(row), combo, FALSE, FALSE, 5);
  gtk_widget_show_all(row);
  return combo;
}

// Both registrations take the GDK lock: call them from the agent thread,
// never from inside a GTK handler.
void StatusWindow::registerComboBox(std::string name, std::vector<std::string> items, int active,
                                    void* callback) {
  if (!started) return;
  gdk_threads_enter();
  GtkWidget* combo = createComboBox(name, items);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
  g_signal_connect(combo, "changed", G_CALLBACK(callback), nullptr);
  gdk_threads_leave();
}

void StatusWindow::registerKeyPressed(int key, KeyCallback callback) {
  if (!started) return;
  gdk_threads_enter();
  keyCallbacks[key].push_back(callback);
  gdk_threads_leave();
}

void StatusWindow::measureSpeed() {}

void pausedCallback(GtkToggleButton*, void* window) {
  StatusWindow* sw = static_cast<StatusWindow*>(window);
  sw->paused = !sw->paused;
}

void nextStepCallback(GtkButton*, void* window) {
  StatusWindow* sw = static_cast<StatusWindow*>(window);
  sw->paused = false;
  sw->stepRequested = true;
}

void cycleTimeSpinButtonChanged(GtkSpinButton* spinButton, void* window) {
  StatusWindow* sw = static_cast<StatusWindow*>(window);
  sw->cycleTimeMs = static_cast<float>(gtk_spin_button_get_value_as_int(spinButton));
}

int statusWindowKeyPressed(GtkWidget* widget, GdkEventKey* event, void* keyCallbacks) {
  if (event->type != GDK_KEY_PRESS) return FALSE;
  auto* callbacks = static_cast<std::map<int, std::vector<KeyCallback> >*>(keyCallbacks);
  auto it = callbacks->find(static_cast<int>(event->keyval));
  if (it == callbacks->end()) return FALSE;
  const std::vector<KeyCallback> copy = it->second;
  for (KeyCallback callback : copy) callback(widget, event, keyCallbacks);
  return FALSE;
}

int _showVariable(void* updateList) {
  auto* list = static_cast<std::list<LabelUpdate>*>(updateList);
  gdk_threads_enter();
  LabelUpdate update{nullptr, std::string()};
  bool have = false;
  {
    boost::mutex::scoped_lock lock(updateListMutex);
    if (!list->empty()) {
      update = std::move(list->front());
      list->pop_front();
      have = true;
    }
  }
  if (have && update.text != gtk_label_get_text(update.label)) {
    gtk_label_set_text(update.label, update.text.c_str());
  }
  gdk_threads_leave();
  return FALSE;
}

void my_handler(int) {}

std::string to_string_with_precision(float value, int precision) {
  std::ostringstream out;
  out.precision(precision);
  out << static_cast<double>(value);
  return out.str();
}
