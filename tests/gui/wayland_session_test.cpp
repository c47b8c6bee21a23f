/*
 * Checks how the start picks the toolkit's platform from what a Wayland compositor announces. Each
 * test runs a small server inside the process, points WAYLAND_DISPLAY at its socket, then either
 * asks the compositor directly or builds a StartupSettings and reads the environment it leaves.
 * Everything passes through environment variables shared by the whole process, so they must be set
 * before the call that reads them.
 */
#include "app/qt/startup_settings.h"
#include "app/qt/wayland_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <wayland-server.h>

#include <QtGlobal>

namespace corvanel::qt {
namespace {

// Only its name matters: the start reads the globals' names and binds none.
const wl_interface kDecorationManager{"zxdg_decoration_manager_v1", 1, 0, nullptr, 0, nullptr};
const wl_interface kShell{"xdg_wm_base", 1, 0, nullptr, 0, nullptr};

// `data` is the interface handed to wl_global_create, so this one handler serves whichever global
// a client binds.
void Bind(wl_client* client, void* data, uint32_t version, uint32_t id) {
  wl_resource_create(client, static_cast<const wl_interface*>(data), static_cast<int>(version), id);
}

// The smallest compositor: a socket in its own runtime directory that
// announces `globals`, answered on a thread of its own.
class TinyCompositor {
 public:
  explicit TinyCompositor(const std::vector<const wl_interface*>& globals) {
    // mkdtemp writes the name it picks over the Xs, so this has to be a writable array.
    char dir[] = "/tmp/corvanel-wayland-XXXXXX";
    runtime_ = mkdtemp(dir);
    // libwayland puts the socket under XDG_RUNTIME_DIR, so this must come before the socket is
    // added; a client in this process then looks in the same directory.
    qputenv("XDG_RUNTIME_DIR", runtime_.c_str());
    display_ = wl_display_create();
    for (const wl_interface* global : globals)
      wl_global_create(display_, global, 1, const_cast<wl_interface*>(global), Bind);
    socket_ = wl_display_add_socket_auto(display_);
    // Started last, with the globals and the socket in place: from here until the join only this
    // thread works on display_.
    thread_ = std::thread([this] {
      wl_event_loop* loop = wl_display_get_event_loop(display_);
      while (!stop_) {
        // Waits at most 10 ms, so stop_ is noticed soon even when no client stirs.
        wl_event_loop_dispatch(loop, 10);
        wl_display_flush_clients(display_);
      }
    });
  }
  // The thread must have ended before the display it dispatches is destroyed. Destroying the
  // display removes the socket and its lock file, and rmdir takes only an empty directory.
  ~TinyCompositor() {
    stop_ = true;
    thread_.join();
    wl_display_destroy(display_);
    rmdir(runtime_.c_str());
  }
  TinyCompositor(const TinyCompositor&) = delete;
  TinyCompositor& operator=(const TinyCompositor&) = delete;

  // The string belongs to display_ and is valid only as long as the compositor.
  const char* Socket() const { return socket_; }

 private:
  std::string runtime_;
  wl_display* display_;
  const char* socket_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

TEST(WaylandSessionTest, AsksTheCompositorNamedWhetherItAnswersAndDrawsFrames) {
  struct Case {
    const char* what;
    std::vector<const wl_interface*> globals;
    const char* name;  // WAYLAND_DISPLAY: the compositor's socket, another, or none
    bool answers;
    bool drawsFrames;
  };
  const Case cases[] = {
      {"draws frames", {&kShell, &kDecorationManager}, "socket", true, true},
      {"leaves frames to the client", {&kShell}, "socket", true, false},
      {"nothing at the name", {&kShell}, "wayland-none", false, false},
      {"no name", {&kShell, &kDecorationManager}, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TinyCompositor compositor(c.globals);
    if (c.name == nullptr) {
      qunsetenv("WAYLAND_DISPLAY");
    } else {
      // The real name is known only once the socket is made, so "socket" in the table stands for
      // it; "wayland-none" is passed on unchanged.
      qputenv("WAYLAND_DISPLAY", std::string(c.name) == "socket" ? compositor.Socket() : c.name);
    }
    const WaylandCompositor asked = AskWaylandCompositor();
    EXPECT_EQ(asked.answers, c.answers);
    EXPECT_EQ(asked.drawsFrames, c.drawsFrames);
  }
  qunsetenv("WAYLAND_DISPLAY");
}

TEST(WaylandSessionTest, TheStartTakesWaylandWhereItAnswersAndGivesTheSettingsBack) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  TinyCompositor compositor({&kShell, &kDecorationManager});
  qputenv("WAYLAND_DISPLAY", compositor.Socket());
  qunsetenv("QT_QPA_PLATFORM");
  qunsetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION");
  {
    StartupSettings settings;
    // Qt tries the listed platforms in turn, so xcb is left should wayland fail to start.
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "wayland;xcb");
    // The compositor draws the frame: the toolkit loads nothing to draw its own.
    EXPECT_EQ(qgetenv("QT_WAYLAND_DISABLE_WINDOWDECORATION"), "1");
    settings.GiveBack();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"));
  }
  // A platform the user names wins.
  qputenv("QT_QPA_PLATFORM", "xcb");
  {
    // The same compositor still answers here, so only the user's choice keeps wayland out.
    StartupSettings settings;
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
    settings.GiveBack();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
  }
  qunsetenv("WAYLAND_DISPLAY");
  qputenv("QT_QPA_PLATFORM", platform);
}

}  // namespace
}  // namespace corvanel::qt
