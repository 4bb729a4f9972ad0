#pragma once
// Polling paused for the life of a scope: the pause ends however the scope is left, so pauses
// stay balanced also when the work in between fails.

#include "ECUClassesLink.h"

namespace zkt {

class TCommPause {
public:
    explicit TCommPause(TControllerLink& link) : link_(link) { link_.PauseComm(); }
    ~TCommPause() { link_.ResumeComm(); }
    TCommPause(const TCommPause&) = delete;
    TCommPause& operator=(const TCommPause&) = delete;

private:
    TControllerLink& link_;
};

}  // namespace zkt
