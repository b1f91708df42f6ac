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

// A small GTK window per player: its number, the values the agent publishes,
// and (with the debug controls) pause, single step and a cycle time that the
// cycle loop obeys. GTK runs on a thread of its own that is never joined.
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

  StatusWindow();
  ~StatusWindow();

  // Starts the GUI thread; returns at once.
  void start(bool debugControls);
  // Body of the GUI thread.
  void _start();

  void showVariable(std::string name, std::string text);
  void showVariable(std::string name, float value);

  GtkWidget* createLabel(std::string name, std::string text);
  GtkWidget* createComboBox(std::string name, std::vector<std::string> items);
  void registerComboBox(std::string name, std::vector<std::string> items, int active, void* callback);
  void registerKeyPressed(int key, KeyCallback callback);
  void measureSpeed();

  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;
};

// GTK handlers; `window` is the StatusWindow.
void pausedCallback(GtkToggleButton* button, void* window);
void nextStepCallback(GtkButton* button, void* window);
void cycleTimeSpinButtonChanged(GtkSpinButton* spinButton, void* window);
int statusWindowKeyPressed(GtkWidget* widget, GdkEventKey* event, void* keyCallbacks);
int _showVariable(void* updateList);
void my_handler(int);

// The text a string stream gives for `value` with that precision.
std::string to_string_with_precision(float value, int precision);

#endif
