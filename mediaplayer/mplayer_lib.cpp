#include "mplayer_lib.h"

#include <csignal>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

#include "NativeChildPlacer.h"
#include "PlayerThreads.h"
#include "logfrm.h"
#include "propfrm.h"

namespace zkt {

namespace {

// The colour the panel shows where no video is drawn (the player's colour key).
constexpr uint32_t ColourKey = 0x101010;
const QColor PanelColor(ColourKey);
// A resize of a paused picture is redrawn once the resizing has paused this long, and once more
// this much later.
constexpr int RedrawDelayMs = 100;
constexpr int RedrawAgainMs = 500;

// Serves the event loop for about Ms milliseconds.
void ServeEvents(int Ms)
{
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Under X11 the player draws into the panel's native window; elsewhere it decodes without a picture.
bool DrawsOnScreen() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The window the player draws into: Qt never paints it, so the player's picture stays. Where the
// player has drawn nothing yet (a part just uncovered or added by a resize) the X server fills
// it with the colour key, never with what the screen showed there before.
class TVideoWindow : public QWidget {
public:
    explicit TVideoWindow(QWidget* Parent) : QWidget(Parent)
    {
        setObjectName(QStringLiteral("VideoWindow"));
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        new TNativeChildPlacer(*this);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WinIdChange && DrawsOnScreen())
            SetKeyBackground();
        return QWidget::event(e);
    }

private:
    void SetKeyBackground()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !internalWinId())
            return;
        const uint32_t pixel = ColourKey;
        xcb_change_window_attributes(x11->connection(), static_cast<xcb_window_t>(internalWinId()), XCB_CW_BACK_PIXEL,
                                     &pixel);
        xcb_flush(x11->connection());
    }
};

}  // namespace

TMPlayer::TMPlayer(QWidget* Parent)
    : QWidget(Parent), FLogForm(std::make_unique<TfrmLog>()), FPropForm(std::make_unique<TfrmProp>())
{
    // A player that has gone while a command is on its way must not end this program.
    std::signal(SIGPIPE, SIG_IGN);
    setObjectName(QStringLiteral("MPlayer"));
    FMPlayerPath = QCoreApplication::applicationDirPath();
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TMPlayer::TimerTick);
    VideoWindow = new TVideoWindow(this);
    VideoWindow->hide();
    VideoWindow->installEventFilter(this);
    RedrawTimer = new QTimer(this);
    RedrawTimer->setObjectName(QStringLiteral("Redraw"));
    RedrawTimer->setSingleShot(true);
    connect(RedrawTimer, &QTimer::timeout, this, &TMPlayer::RedrawPaused);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VideoWindow);
    if (Parent)
        Parent->installEventFilter(this);
    FollowParent();
}

TMPlayer::~TMPlayer()
{
    // The player goes first, while everything its last output could reach still exists.
    EndRuns();
}

void TMPlayer::EndRuns()
{
    for (QObject* child : children())
        if (auto* run = dynamic_cast<TClientWaitThread*>(child))
            run->EndSilently();
    WaitThread = nullptr;
    Reader = nullptr;
    FProcessHandle = 0;
}

// ---- properties ------------------------------------------------------------------------------

void TMPlayer::CheckClosed() const
{
    if (Active())
        throw EMPlayerExeption("media open, close first");
}

template <typename T>
void TMPlayer::SetGuarded(T& Field, const T& Value)
{
    if (Value == Field)
        return;
    CheckClosed();
    Field = Value;
}

void TMPlayer::SetActive(bool Value)
{
    if (Value == Active())
        return;
    if (Value)
        Open();
    else
        Stop();
}

void TMPlayer::SetAspect(TMPlayerAspect Value) { SetGuarded(FAspect, Value); }

void TMPlayer::SetAudioOut(TMPlayerAudioOut Value) { SetGuarded(FAudioOut, Value); }

void TMPlayer::SetMediaAddr(const QString& Value) { SetGuarded(FMediaAddr, Value); }

void TMPlayer::SetMPlayerPath(const QString& Value) { SetGuarded(FMPlayerPath, Value); }

void TMPlayer::SetParams(const QString& Value) { SetGuarded(FParams, Value); }

void TMPlayer::SetReIndex(bool Value) { SetGuarded(FReIndex, Value); }

void TMPlayer::SetFullScreen(bool Value)
{
    if (Value == FFullScreen)
        return;
    FFullScreen = Value;
    if (Active())
        SetFullScreenWindow(Value);
}

// ---- the player program ----------------------------------------------------------------------

QString TMPlayer::MPlayerProgram() const
{
    const QFileInfo own(FMPlayerPath + QStringLiteral("/mplayer"));
    if (own.isFile() && own.isExecutable())
        return own.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("mplayer"));
}

bool TMPlayer::MPlayerExists() const { return !MPlayerProgram().isEmpty(); }

void TMPlayer::CheckMPlayerExists() const
{
    if (!MPlayerExists())
        throw EMPlayerExeption("mplayer not found");
}

TPlayerCommand TMPlayer::BuildCommand() const
{
    TPlayerCommand command{MPlayerProgram(), {}};
    QStringList& a = command.Arguments;
    if (DrawsOnScreen())
        a << QStringLiteral("-vo") << QStringLiteral("xv,x11,");
    else
        a << QStringLiteral("-vo") << QStringLiteral("null");
    a << QStringLiteral("-quiet") << QStringLiteral("-slave") << QStringLiteral("-identify");
    // The player takes no keys, clicks or remote control of its own: the control alone drives
    // it. Without -nolirc its "Failed to open LIRC support" would read as a media that failed.
    a << QStringLiteral("-input") << QStringLiteral("nodefault-bindings:conf=/dev/null")
      << QStringLiteral("-nomouseinput") << QStringLiteral("-noconsolecontrols") << QStringLiteral("-nolirc");
    // -zoom: an output without scaling of its own still fills the window.
    if (DrawsOnScreen())
        a << QStringLiteral("-wid") << QString::number(VideoWindow->winId()) << QStringLiteral("-zoom");
    a << QStringLiteral("-colorkey") << QStringLiteral("0x101010");
    a << QStringLiteral("-nokeepaspect") << QStringLiteral("-framedrop") << QStringLiteral("-autosync")
      << QStringLiteral("100");
    if (FNoSound)
        a << QStringLiteral("-nosound");
    if (QFileInfo::exists(DefaultFontPath()))
        a << QStringLiteral("-font") << DefaultFontPath();
    if (FReIndex)
        a << QStringLiteral("-idx");
    switch (FAudioOut) {
    case TMPlayerAudioOut::maoNoSound: a << QStringLiteral("-nosound"); break;
    case TMPlayerAudioOut::maoNull: a << QStringLiteral("-ao") << QStringLiteral("null"); break;
    case TMPlayerAudioOut::maoWin32:
    case TMPlayerAudioOut::maoDsSound: a << QStringLiteral("-ao") << QStringLiteral("pulse,alsa,"); break;
    }
    switch (FAspect) {
    case TMPlayerAspect::mpaAutoDetect: break;
    case TMPlayerAspect::mpa40_30: a << QStringLiteral("-aspect") << QStringLiteral("4:3"); break;
    case TMPlayerAspect::mpa160_90: a << QStringLiteral("-aspect") << QStringLiteral("16:9"); break;
    case TMPlayerAspect::mpa235_10: a << QStringLiteral("-aspect") << QStringLiteral("2.35:1"); break;
    }
    if (!FParams.isEmpty())
        a << QProcess::splitCommand(FParams);
    // The media name comes from log files: it is never read as an option.
    a << QStringLiteral("--") << FMediaAddr;
    return command;
}

void TMPlayer::Open()
{
    EndPreviousRun();
    CheckMPlayerExists();
    if (FMediaAddr.isEmpty())
        throw EMPlayerExeption("media data not found");
    CheckClosed();

    FDialogue.BeginRun();

    PrepareVideoWindow();
    const TPlayerCommand command = BuildCommand();
    FLogForm->AddLine(QStringLiteral("command line:"));
    FLogForm->AddLine(command.Text());
    FLogForm->AddLine(QString());

    auto* run = new TClientWaitThread(*this);
    QProcess& process = run->Process();
    process.setProgram(command.Program);
    process.setArguments(command.Arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (QFileInfo(FMPlayerPath).isDir())
        process.setWorkingDirectory(FMPlayerPath);
    auto* reader = new TProcessor(*this, process);
    process.start();
    if (!process.waitForStarted(PlayerWaitMs)) {
        const QString reason = process.errorString();
        run->EndSilently();
        delete run;
        VideoWindow->hide();
        throw EMPlayerExeption("mplayer could not be started: " + reason.toStdString());
    }
    FProcessHandle = process.processId();
    WaitThread = run;
    Reader = reader;
    if (FFullScreen)
        SetFullScreenWindow(true);
    FDialogue.Started();
}

// Nothing of the run before (its properties, its end) may reach the next. Its end is taken here
// rather than by serving the event loop, which would let the user in half way through a start:
// a second start inside this one, or a close of the window it is about to draw into.
void TMPlayer::EndPreviousRun()
{
    if (WaitThread && !Active())
        WaitThread->EndNow();
}

bool TMPlayer::WindowReady() const
{
    if (!DrawsOnScreen())
        return true;
    const QWindow* top = window()->windowHandle();
    return isVisible() && top && top->isExposed();
}

// The player takes its window as it finds it when it starts: at the size of the panel, where its
// panel is, and known so to the X server. A hidden window (a floating one closed by its user)
// hears of no resize: its size is given here.
void TMPlayer::PrepareVideoWindow()
{
    if (!DrawsOnScreen())
        return;
    VideoWindow->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    FollowParent();
    VideoWindow->setGeometry(rect());
    VideoWindow->winId();
    // A request with a reply sends every request before it and waits until the server has done them.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
}

void TMPlayer::Stop()
{
    if (!FDialogue.Quit())
        Kill();
}

void TMPlayer::Close()
{
    // Cut before the wait, which would otherwise deliver what the player says as it goes.
    LetRunGo();
    if (!FDialogue.Quit()) {
        Kill();
        return;
    }
    if (WaitThread && WaitThread->Process().waitForFinished(1000))
        FProcessHandle = 0;
    else
        Kill();
}

void TMPlayer::Kill()
{
    LetRunGo();
    if (Active() && WaitThread)
        WaitThread->Process().kill();
    FProcessHandle = 0;
}

void TMPlayer::LetRunGo()
{
    if (WaitThread)
        WaitThread->LetGo();
}

// The player has gone or stopped reading: an end the control did not ask for.
void TMPlayer::PlayerUnreachable(TClientWaitThread& Run)
{
    if (&Run != WaitThread)
        return;
    Run.Process().kill();
    FProcessHandle = 0;
}

// ---- the panel -------------------------------------------------------------------------------

void TMPlayer::FollowParent()
{
    if (parentWidget() && !isWindow())
        setGeometry(parentWidget()->rect());
}

bool TMPlayer::event(QEvent* e)
{
    if (e->type() == QEvent::ParentAboutToChange && parentWidget()) {
        parentWidget()->removeEventFilter(this);
    } else if (e->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        FollowParent();
    }
    return QWidget::event(e);
}

bool TMPlayer::eventFilter(QObject* Watched, QEvent* e)
{
    if (Watched == parentWidget() && e->type() == QEvent::Resize)
        FollowParent();
    else if (Watched == VideoWindow && e->type() == QEvent::Resize) {
        RedrawAgain = true;
        RedrawTimer->start(RedrawDelayMs);
    }
    return QWidget::eventFilter(Watched, e);
}

// A playing video draws its next frame at the window's new size; a paused one keeps the picture
// at the size it was drawn (the X11 output scales only new frames), so the player is asked to
// draw it again: a seek by nothing shows the picture anew and keeps it paused. A player still busy
// when the window was resized may take that seek before it has seen the new size and draw at the
// old one, so the picture is drawn once more later.
void TMPlayer::RedrawPaused()
{
    if (DrawsOnScreen())
        FDialogue.RedrawPaused();
    if (RedrawAgain) {
        RedrawAgain = false;
        RedrawTimer->start(RedrawAgainMs);
    }
}

void TMPlayer::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), PanelColor); }

void TMPlayer::SetFullScreenWindow(bool Value)
{
    const QRect screenRect = screen() ? screen()->geometry() : QRect(0, 0, 640, 480);
    if (Value) {
        SavedParent = parentWidget();
        setParent(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(screenRect);
        show();
        activateWindow();
        setFocus();
    } else {
        setParent(SavedParent, Qt::Widget);
        FollowParent();
        show();
    }
}

void TMPlayer::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && FFullScreen && Active()) {
        SetFullScreen(false);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TMPlayer::DoPlayEnd()
{
    if (FOnPlayEnd)
        FOnPlayEnd(*this);
    // The panel's own colour returns where the picture was.
    VideoWindow->hide();
    update();
    if (FFullScreen)
        SetFullScreenWindow(false);
}

void TMPlayer::TimerTick()
{
    DrainLines();
    FDialogue.Tick();
    DoTimer();
}

void TMPlayer::DoTimer()
{
    if (FOnTimer)
        FOnTimer(*this);
}

// ---- answers ---------------------------------------------------------------------------------

QPoint TMPlayer::GetVideoNativeSize()
{
    const QDeadlineTimer deadline(PlayerWaitMs);
    for (;;) {
        const TToldSize told = VideoSizeSoFar();
        if (told.Final || deadline.hasExpired())
            return told.Size;
        ServeEvents(20);
        DrainLines();
    }
}

TToldSize TMPlayer::VideoSizeSoFar() const
{
    TToldSize told;
    if (!Active()) {
        told.Final = true;
        return told;
    }
    // The height counts only once the width is told, as the player tells them.
    const int width = MediaProps().IndexOf(QStringLiteral("VIDEONATIVE_WIDTH"));
    const int height = MediaProps().IndexOf(QStringLiteral("VIDEONATIVE_HEIGHT"));
    if (width >= 0)
        told.Size.setX(MediaProps().Values(width).toInt());
    if (width >= 0 && height >= 0)
        told.Size.setY(MediaProps().Values(height).toInt());
    // A media without picture tells no size: it is done telling once it plays.
    told.Final = (width >= 0 && height >= 0) || FailedOpen() || FDialogue.PlaysWithoutPicture();
    return told;
}

void TMPlayer::DrainLines()
{
    QString line;
    while (Reader && Reader->GetLine(line))
        ProcessLine(line);
}

// ---- the dialogue's side ---------------------------------------------------------------------

void TMPlayer::WriteCommand(const QString& Cmd)
{
    QProcess& process = WaitThread->Process();
    // The process may have gone before its end report came: it takes no command any more, and the
    // control stays active until that report, so that an operation of several commands is never
    // cut off half way by a "not active" error.
    if (process.state() != QProcess::Running)
        return;
    process.write((Cmd + u'\n').toLocal8Bit());
}

void TMPlayer::LogLine(const QString& Line) { FLogForm->AddLine(Line); }

void TMPlayer::PlayerEvent(TPlayerEvent Event)
{
    const TNotifyEvent* handler = nullptr;
    switch (Event) {
    case TPlayerEvent::Progress: handler = &FOnProgress; break;
    case TPlayerEvent::StartPlay: handler = &FOnStartPlay; break;
    case TPlayerEvent::FailedOpen: handler = &FOnFailedOpen; break;
    case TPlayerEvent::ChangeSpeed: handler = &FOnChangeSpeed; break;
    case TPlayerEvent::ChangeVolume: handler = &FOnChangeVolume; break;
    case TPlayerEvent::ChangeAudioDelay: handler = &FOnChangeAudioDelay; break;
    case TPlayerEvent::ChangeFrameDrop: handler = &FOnChangeFrameDrop; break;
    case TPlayerEvent::LogAdd: handler = &FOnLogAdd; break;
    }
    if (handler && *handler)
        (*handler)(*this);
}

void TMPlayer::DoChangeProp(int Index)
{
    FPropForm->UpdateList(&MediaProps());
    if (FOnChangeProp)
        FOnChangeProp(*this, Index);
}

}  // namespace zkt
