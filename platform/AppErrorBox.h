#pragma once
// The application's error box: every slot and handler that may raise runs through Guarded, which
// shows the exception's message in a message box, so that no exception crosses Qt's event loop.

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace zkt {

// Shows the message of e in the application's error box (through the prompter).
void ShowErrorBox(const std::exception& e);

// Runs body; an exception it raises ends in the error box. Returns whether body ended normally.
bool Guarded(const std::function<void()>& body);

// For the handlers of sockets and processes: e is shown (ShowException) once the event loop runs
// again, after the handler has returned. A modal box under such a handler would run events, the
// end of that very socket or process among them, which frees it while its handler still runs.
void ShowExceptionLater(const std::exception& e);
// Guarded for such handlers: runs body; an exception it raises is shown by ShowExceptionLater.
void GuardedLater(const std::function<void()>& body);

namespace detail {

// Calls body with the signal's arguments when it takes them, else without. A function template of
// its own, so that the call not taken is never instantiated: written inside GuardedSlot's lambdas
// it would depend on no template parameter of theirs, and a compiler may reject it there.
template <typename Body, typename... Args>
void CallSlotBody(const Body& body, Args&&... args)
{
    if constexpr (std::is_invocable_v<const Body&, Args...>)
        body(std::forward<Args>(args)...);
    else
        body();
}

}  // namespace detail

// A slot for QObject::connect that runs body guarded; the signal's arguments are passed on when
// body takes them.
template <typename Body>
auto GuardedSlot(Body body)
{
    return [body = std::move(body)](auto&&... args) {
        Guarded([&] { detail::CallSlotBody(body, std::forward<decltype(args)>(args)...); });
    };
}

// Routes the exceptions that the program's own code shows instead of raising (ShowException,
// possibly from a worker thread) into the error box on the user-interface thread. Lives while a
// QApplication exists; removes the route when destroyed.
class TAppErrorBox {
public:
    TAppErrorBox();
    ~TAppErrorBox();
    TAppErrorBox(const TAppErrorBox&) = delete;
    TAppErrorBox& operator=(const TAppErrorBox&) = delete;
};

}  // namespace zkt
