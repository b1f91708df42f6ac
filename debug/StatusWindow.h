#ifndef DEBUG_STATUSWINDOW_H
#define DEBUG_STATUSWINDOW_H

#include <atomic>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <boost/thread/mutex.hpp>

// GTK types are only pointed to here; the GTK headers stay out of every
// file that merely publishes a value.
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkLabel GtkLabel;
typedef struct _GtkButton GtkButton;
typedef struct _GtkToggleButton GtkToggleButton;
typedef struct _GtkSpinButton GtkSpinButton;
typedef struct _GdkEventKey GdkEventKey;

// A key handler registered with the window: (widget, event, keyCallbacks).
typedef int (*KeyCallback)(GtkWidget*, GdkEventKey*, void*);

// One value waiting to be shown by the GUI thread.
struct LabelUpdate {
  GtkLabel* label;
  std::string text;
};

// Guards StatusWindow::updateList; held for one append or one removal only.
extern boost::mutex updateListMutex;

struct StatusWindowGui;

// A small GTK window per player: its number, the values the agent publishes,
// and (with the debug controls) pause, single step and a cycle time that the
// cycle loop obeys. GTK runs on a thread of its own that is never joined.
// The GTK side is a module of its own (debug/gtk), loaded by start(): a player
// without a window does not load GTK's fifty-odd libraries.
class StatusWindow {
 public:
  // Shared with the agent thread's cycle loop, hence atomic.
  std::atomic<bool> paused;
  std::atomic<bool> stepRequested;
  bool debugControls;
  std::atomic<float> cycleTimeMs;

  GtkWidget* window;
  GtkWidget* box;
  std::map<std::string, GtkLabel*> labels;                 // agent thread only
  std::map<int, std::vector<KeyCallback> > keyCallbacks;  // keyval -> handlers
  std::atomic<bool> started;
  int windowHeight;
  int windowWidth;
  std::list<LabelUpdate> updateList;  // under updateListMutex
  const StatusWindowGui* gui;         // the loaded GTK side, or null

  StatusWindow();
  ~StatusWindow();

  // Loads the GTK side and starts the GUI thread; returns at once. Without the
  // module the player runs on with no window, as without a display.
  void start(bool debugControls);

  void showVariable(std::string name, std::string text);
  void showVariable(std::string name, float value);

  void registerComboBox(std::string name, std::vector<std::string> items, int active, void* callback);
  void registerKeyPressed(int key, KeyCallback callback);
  void measureSpeed();

  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;
};

// GTK handlers; `window` is the StatusWindow.
void pausedCallback(GtkToggleButton* button, void* window);
void nextStepCallback(GtkButton* button, void* window);
int statusWindowKeyPressed(GtkWidget* widget, GdkEventKey* event, void* keyCallbacks);

// What the GTK module calls back in the program.
struct StatusWindowHooks {
  int (*uniformNumber)();
  boost::mutex* updateListMutex;
  void (*paused)(GtkToggleButton*, void*);
  void (*nextStep)(GtkButton*, void*);
  int (*keyPressed)(GtkWidget*, GdkEventKey*, void*);
};

// The GTK module's entry points. Every one but run takes the GDK lock itself:
// call them from the agent thread, never from inside a GTK handler.
struct StatusWindowGui {
  void (*run)(StatusWindow& window);  // body of the GUI thread
  void (*addLabel)(StatusWindow& window, const std::string& name, const std::string& text);
  void (*queueUpdate)(StatusWindow& window);  // shows the oldest of updateList, from the GUI thread
  void (*addComboBox)(StatusWindow& window, const std::string& name, const std::vector<std::string>& items,
                      int active, void* callback);
  void (*addKeyHandler)(StatusWindow& window, int key, KeyCallback callback);
  // Takes the GDK lock for good, unless called on the GUI thread itself.
  void (*park)();
};

// The module's one exported function, looked up by this name.
typedef const StatusWindowGui* (*StatusWindowGuiEntry)(const StatusWindowHooks* hooks);
#define STATUS_WINDOW_GUI_ENTRY "statusWindowGui"

// The text a string stream gives for `value` with that precision.
std::string to_string_with_precision(float value, int precision);

#endif
