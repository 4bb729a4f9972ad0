#pragma once
// TUpdateBracket: an update bracket over a scope, for anything with BeginUpdate and EndUpdate
// (the controller, the strip chart): BeginUpdate now, EndUpdate when the scope ends, on every
// path. When the scope ends normally, a failure of the closing EndUpdate reaches the caller; when
// it ends by an exception, that exception goes on and a failure of the closing goes to the
// diagnostics output.

#include <exception>
#include <string>

#include "Diagnostics.h"

namespace zkt {

template <class T>
class TUpdateBracket {
public:
    explicit TUpdateBracket(T& target) : Target(target), Unwinding(std::uncaught_exceptions()) { Target.BeginUpdate(); }

    ~TUpdateBracket() noexcept(false)
    {
        if (std::uncaught_exceptions() == Unwinding) {
            Target.EndUpdate();
            return;
        }
        // A second exception must not leave a destructor while the first one is in flight.
        try {
            Target.EndUpdate();
        } catch (const std::exception& e) {
            DebugOutput(std::string("Update bracket: ") + e.what());
        } catch (...) {
            DebugOutput("Update bracket: unknown exception");
        }
    }

    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    T& Target;
    int Unwinding;  // exceptions in flight when the bracket opened
};

}  // namespace zkt
