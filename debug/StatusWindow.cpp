#include "debug/StatusWindow.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <sstream>

#include <boost/thread/thread.hpp>
#include <gdk/gdk.h>

#include "geometry/Singleton.h"
#include "world/WorldState.h"

boost::mutex updateListMutex;

namespace {

// The agent thread may be storing the command-line number while the GUI
// thread reads it, so the read is atomic whichever way the number is kept.
int loadNumber(const int& number) { return __atomic_load_n(&number, __ATOMIC_ACQUIRE); }
[[maybe_unused]] int loadNumber(const std::atomic<int>& number) { return number.load(); }

int currentUniformNumber() { return loadNumber(Singleton<WorldState>::getInstance().unum); }

// The module beside the program, else in the build tree the program was built in.
void* openGuiModule(std::string& error) {
  const char* const name = "libstatuswindow_gtk.so";
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string path(self, static_cast<size_t>(n));
    path.resize(path.find_last_of('/') + 1);
    if (void* module = ::dlopen((path + name).c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    error = ::dlerror();
  }
#ifdef STATUS_WINDOW_MODULE_DIR
  if (void* module = ::dlopen((std::string(STATUS_WINDOW_MODULE_DIR) + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL))
    return module;
  error = ::dlerror();
#endif
  return nullptr;
}

const StatusWindowGui* loadGui() {
  static const StatusWindowHooks hooks{currentUniformNumber, &updateListMutex, pausedCallback, nextStepCallback,
                                       statusWindowKeyPressed};
  std::string error = "not found";
  void* module = openGuiModule(error);
  if (!module) {
    std::fprintf(stderr, "Status window disabled: %s\n", error.c_str());
    return nullptr;
  }
  // Kept loaded for the life of the process, like the GUI thread.
  auto entry = reinterpret_cast<StatusWindowGuiEntry>(::dlsym(module, STATUS_WINDOW_GUI_ENTRY));
  if (!entry) {
    std::fprintf(stderr, "Status window disabled: %s\n", ::dlerror());
    return nullptr;
  }
  return entry(&hooks);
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
      windowWidth(0),
      gui(nullptr) {}

StatusWindow::~StatusWindow() {
  // At exit the GUI thread is still running. Taking the GDK lock for good
  // parks it before its next callback, so it never touches a member that is
  // being destroyed. When GTK itself ends the process from the GUI thread
  // (lost display), that thread already holds the lock and must not wait.
  if (started && gui) gui->park();
}

void StatusWindow::start(bool debugControls) {
  this->debugControls = debugControls;
  if (!gui) gui = loadGui();
  if (!gui) return;
  boost::thread thread(gui->run, std::ref(*this));
  thread.detach();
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
    gui->queueUpdate(*this);
    return;
  }
  gui->addLabel(*this, name, text);
}

void StatusWindow::showVariable(std::string name, float value) {
  if (!started) return;
  showVariable(std::move(name), to_string_with_precision(value, 5));
}

void StatusWindow::registerComboBox(std::string name, std::vector<std::string> items, int active,
                                    void* callback) {
  if (!started) return;
  gui->addComboBox(*this, name, items, active, callback);
}

void StatusWindow::registerKeyPressed(int key, KeyCallback callback) {
  if (!started) return;
  gui->addKeyHandler(*this, key, callback);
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

int statusWindowKeyPressed(GtkWidget* widget, GdkEventKey* event, void* keyCallbacks) {
  if (event->type != GDK_KEY_PRESS) return FALSE;
  auto* callbacks = static_cast<std::map<int, std::vector<KeyCallback> >*>(keyCallbacks);
  auto it = callbacks->find(static_cast<int>(event->keyval));
  if (it == callbacks->end()) return FALSE;
  const std::vector<KeyCallback> copy = it->second;
  for (KeyCallback callback : copy) callback(widget, event, keyCallbacks);
  return FALSE;
}

std::string to_string_with_precision(float value, int precision) {
  std::ostringstream out;
  out.precision(precision);
  out << static_cast<double>(value);
  return out.str();
}
