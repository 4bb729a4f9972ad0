#include "PlayerThreads.h"

#include "AppErrorBox.h"
#include "mplayer_lib.h"

namespace zkt {

namespace {
constexpr qint64 ChunkSize = 1024;
}

TProcessor::TProcessor(TMPlayer& AOwner, QProcess& APipe) : QObject(&APipe), Owner(AOwner), Pipe(APipe)
{
    connect(&Pipe, &QProcess::readyReadStandardOutput, this, &TProcessor::Execute);
}

void TProcessor::Execute()
{
    char chunk[ChunkSize];
    for (;;) {
        const qint64 n = Pipe.read(chunk, ChunkSize);
        if (n <= 0)
            return;
        // A zero byte ends the text of its chunk.
        const char* end = static_cast<const char*>(memchr(chunk, 0, static_cast<size_t>(n)));
        Buffer.append(chunk, end ? end - chunk : n);
        SyncLines();
    }
}

void TProcessor::SyncLines()
{
    // The lines run the control's event handlers; what they raise stops here, never in the
    // event loop, and is shown once this handler of the process has returned.
    GuardedLater([this] { Owner.DrainLines(); });
}

bool TProcessor::GetLine(QString& Line)
{
    const qsizetype lf = Buffer.indexOf('\n');
    if (lf < 0)
        return false;
    Line = QString::fromLocal8Bit(Buffer.constData(), lf);
    Buffer.remove(0, lf + 1);
    return true;
}

TClientWaitThread::TClientWaitThread(TMPlayer& AOwner) : QObject(&AOwner), Owner(AOwner), FProcess(new QProcess(this))
{
    // Queued: the end is reported from the event loop, after whatever operation saw the process go.
    connect(FProcess, &QProcess::finished, this, &TClientWaitThread::ProcessEnded, Qt::QueuedConnection);
    connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::WriteError)
            Owner.PlayerUnreachable(*this);
    });
}

void TClientWaitThread::LetGo()
{
    LetGoByControl = true;
    // What the player has still to say would otherwise be read as the answers of the control's
    // present run, or (waited for inside the next start) as those of the next: its output is no
    // longer read, and what its reader holds is no longer taken.
    disconnect(FProcess, &QProcess::readyReadStandardOutput, nullptr, nullptr);
    Owner.Reader = nullptr;
}

void TClientWaitThread::EndSilently()
{
    FProcess->disconnect();
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(TMPlayer::PlayerWaitMs);
    }
}

void TClientWaitThread::EndNow()
{
    LetGo();
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(TMPlayer::PlayerWaitMs);
    }
    // A report already queued comes to a run no longer current and only releases it.
    ProcessEnded();
}

void TClientWaitThread::ProcessEnded()
{
    FProcess->disconnect();
    deleteLater();
    if (Owner.WaitThread != this)
        return;
    Owner.FProcessHandle = 0;
    Owner.WaitThread = nullptr;
    Owner.Reader = nullptr;
    GuardedLater([this] {
        Owner.FDialogue.EndRun(LetGoByControl);
        Owner.DoPlayEnd();
    });
}

}  // namespace zkt
