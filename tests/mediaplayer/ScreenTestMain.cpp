// Main of the screen tests: the tests run on an X server of their own (Xvfb, on a display number
// it picks itself), so that the player draws a real picture into the control's window.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class XvfbEnvironment : public ::testing::Environment {
public:
    XvfbEnvironment(int& Argc, char** Argv) : argc_(Argc), argv_(Argv) {}

    void SetUp() override
    {
        const std::string display = StartServer();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + display).c_str(), 1);
        qputenv("QT_QPA_PLATFORM", "xcb");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override
    {
        app_.reset();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }

private:
    // Starts Xvfb and returns its display number ("" when it did not report one in time).
    std::string StartServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        server_ = fork();
        if (server_ == 0) {
            dup2(fds[1], 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Generous: a loaded machine may take its time.
        while (server_ > 0 && poll(&p, 1, 30000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        return number;
    }

    int& argc_;
    char** argv_;
    pid_t server_ = -1;
    std::unique_ptr<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
