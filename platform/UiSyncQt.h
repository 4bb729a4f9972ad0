#pragma once
// The Qt side of UiSync: a worker's posted call wakes the Qt event loop, which then runs the
// pending calls on the user-interface thread.

#include "UiSync.h"

namespace zkt {

// Installs the wake hook on construction and removes it on destruction; lives on the
// user-interface thread while a QApplication exists.
class TUiSyncWake {
public:
    explicit TUiSyncWake(UiSync& sync = UiSync::Main());
    ~TUiSyncWake();
    TUiSyncWake(const TUiSyncWake&) = delete;
    TUiSyncWake& operator=(const TUiSyncWake&) = delete;

private:
    UiSync& Sync;
};

}  // namespace zkt
