#include "UiSyncQt.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zkt {

TUiSyncWake::TUiSyncWake(UiSync& sync) : Sync(sync)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A queued call to the application object runs on its thread, the user-interface thread.
    Sync.SetWakeHook([app, &sync] {
        QMetaObject::invokeMethod(
            app, [&sync] { sync.RunPending(); }, Qt::QueuedConnection);
    });
}

TUiSyncWake::~TUiSyncWake() { Sync.SetWakeHook({}); }

}  // namespace zkt
