#pragma once
// The two helpers of one player run. Qt's event loop does the waiting that needed threads of
// their own elsewhere: the reader takes the output as the process delivers it, the watcher
// receives the end of the process; both act on the user-interface thread.

#include <QByteArray>
#include <QObject>
#include <QProcess>

namespace zkt {

class TMPlayer;

// Reads one run's merged output in chunks of at most 1024 bytes and keeps the text until the
// control takes it as lines.
class TProcessor : public QObject {
public:
    TProcessor(TMPlayer& AOwner, QProcess& APipe);

    // The text before the first line feed (a carriage return before it stays); false while no
    // complete line is buffered.
    bool GetLine(QString& Line);

private:
    void Execute();
    void SyncLines();

    QByteArray Buffer;  // output read and not yet taken as lines
    TMPlayer& Owner;
    QProcess& Pipe;
};

// Owns one run's player process and reports its end once. A report that comes after a newer run
// has started only releases its own run: it never touches the newer player.
class TClientWaitThread : public QObject {
public:
    explicit TClientWaitThread(TMPlayer& AOwner);

    QProcess& Process() { return *FProcess; }
    // The control lets its current run go: its output is no longer read, and its end counts as one
    // the control asked for, whatever the player does meanwhile.
    void LetGo();
    // Kills the process and waits for it (bounded), with every signal of the run cut first.
    void EndSilently();
    // For a run the control has given up (closed, killed or replaced): lets it go, waits for its
    // process, killing it when it still runs, and reports its end now rather than from the event
    // loop.
    void EndNow();

private:
    void ProcessEnded();

    TMPlayer& Owner;
    QProcess* FProcess;
    bool LetGoByControl = false;  // the control has let the run go (closed, killed or replaced it)
};

}  // namespace zkt
