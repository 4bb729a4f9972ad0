// The built programs on an X server of their own: the window system shows each main window's
// title exactly as the program sets it, with nothing added.

#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace zkt {
namespace {

using namespace std::chrono_literals;

// The xcb connection of this test process's own Qt application, which must run on the X11
// platform.
xcb_connection_t* Connection() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

xcb_atom_t Atom(const char* name)
{
    // only_if_exists is 0, so the atom is created if the server lacks it.
    const auto reply = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
        xcb_intern_atom_reply(Connection(), xcb_intern_atom(Connection(), 0, static_cast<uint16_t>(strlen(name)), name),
                              nullptr),
        &std::free);
    // XCB_ATOM_NONE when the request fails and there is no reply.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The titles of the windows shown on the screen (mapped children of the root), as the window
// system has them (_NET_WM_NAME, UTF-8).
std::vector<std::string> ShownTitles()
{
    xcb_connection_t* c = Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t name = Atom("_NET_WM_NAME");
    std::vector<std::string> titles;
    const auto tree = std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return titles;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)>(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
        // Only top-level windows that are viewable, mapped with all their ancestors, count as
        // shown.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto title = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>(
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr),
            &std::free);
        // Windows without a title are left out, so a shown but untitled window does not count.
        if (title && xcb_get_property_value_length(title.get()) > 0)
            titles.emplace_back(static_cast<const char*>(xcb_get_property_value(title.get())),
                                static_cast<size_t>(xcb_get_property_value_length(title.get())));
    }
    return titles;
}

struct TProgramCase {
    const char* Program;
    QStringList Arguments;
    const char* Title;
};

TEST(ProgramTitles, TheMainWindowsShowTheirOwnTitleAlone)
{
    const TProgramCase cases[] = {
        {ZKT_TOOL_PROGRAM, {}, "ZKT v1.2"},
        {ZKT_VIEWER_PROGRAM, {ZKT_DEMO_LOG}, "ZKTView 1.2 - Demo.ZKTog"},
    };
    for (const TProgramCase& c : cases) {
        SCOPED_TRACE(c.Program);
        test::TempDir dir;  // the program's settings: the tool then looks for a USB logger, and finds none
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.Path()));
        const std::string runtime = dir.File("runtime");  // Qt warns without one of its own
        ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        // The variable's value includes the test's process id, so each test process uses a
        // different one.
        environment.insert("ZKT_LINK_BLOCK", QStringLiteral("/zkt-test-titles.%1").arg(getpid()));
        program.setProcessEnvironment(environment);
        program.start(c.Program, c.Arguments);
        ASSERT_TRUE(program.waitForStarted(30000));
        std::vector<std::string> titles;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // Polls every 50 ms until some title is shown, the program exits, or 30 s pass.
        while (titles.empty() && program.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            titles = ShownTitles();
        }
        // Exactly one titled window is expected. The program's error output is printed on failure.
        EXPECT_EQ(titles, std::vector<std::string>{c.Title}) << program.readAllStandardError().toStdString();
        // The program is killed and awaited so that its window is gone before the next case looks
        // at the screen.
        program.kill();
        program.waitForFinished(30000);
    }
}

}  // namespace
}  // namespace zkt
