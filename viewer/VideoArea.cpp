#include "VideoArea.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ActionButton.h"
#include "AppErrorBox.h"
#include "ECMSChart.h"
#include "EventHook.h"
#include "FloatingVideoForm.h"
#include "IniFiles.h"
#include "KvGlobals.h"
#include "PlayerLink.h"
#include "PlayerSizeWait.h"
#include "PlayerWindowWait.h"
#include "Prompter.h"
#include "ViewLogText.h"
#include "ViewerIcons.h"
#include "mplayer_lib.h"

namespace zkt {

namespace {

constexpr QSize kVCRSize(621, 35);
// The video area keeps room for a strip of picture above its buttons.
constexpr int kLeastVideoHeight = 24;
constexpr int kFollowMs = 50;
constexpr double kBackwardSeconds = 4.0;
constexpr double kSpeeds[] = {0.33, 1.0, 3.0};

// A button that shows its action and, like a tool bar's, only while the action is visible.
QToolButton* ActionButton(QWidget* parent, const char* name, QAction* action, Qt::ToolButtonStyle style)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    FollowVisibility(button, action);
    return button;
}

// The style's own grey of a disabled button's picture leaves the standard black pictures dark:
// a disabled player button shows its picture faded.
QIcon FadedWhenDisabled(const QIcon& icon, QSize size)
{
    const QPixmap normal = icon.pixmap(size);
    QPixmap faded(normal.size());
    faded.setDevicePixelRatio(normal.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.3);
    painter.drawPixmap(QPointF(0, 0), normal);
    painter.end();
    QIcon result;
    result.addPixmap(normal, QIcon::Normal);
    result.addPixmap(faded, QIcon::Disabled);
    return result;
}

QToolButton* VCRButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(FadedWhenDisabled(parent->style()->standardIcon(icon), button->iconSize()));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// Seconds in general format: up to 15 significant digits, no trailing zeros.
QString PositionText(double seconds) { return NumberText("%.15g", seconds); }

}  // namespace

TVideoArea::TVideoArea(QWidget& Window, QSplitter& Splitter, QAction& GotoMain, TViewLogModel& Doc,
                       TECMStripChart& Chart, THost Host)
    : Window(Window), Splitter1(Splitter), actGotoMain(GotoMain), Doc(Doc), Chart(Chart), Host(std::move(Host))
{
    setObjectName("VideoArea");
    CreateActions(Window);
    CreatePanels(Splitter);
    ConnectHandlers();
    UpdateVideoActions();
}

TVideoArea::~TVideoArea() { FreeFloatingVideo(); }

void TVideoArea::CreateActions(QWidget& owner)
{
    using SP = QStyle::StandardPixmap;
    actAttachVideo = MakeAction(&owner, "actAttachVideo", "Attach video", "Attach a video to current file",
                                ViewerIcon("attachvideo"));
    actSync = MakeAction(&owner, "actSync", "Sync", "Synchronize video and graph at their current position",
                         SP::SP_DialogApplyButton);
    actSync->setCheckable(true);
    actUnSync = MakeAction(&owner, "actUnSync", "Desync", "Remove synchronisation between video and graph",
                           SP::SP_DialogCancelButton);
    actResync = MakeAction(&owner, "actResync", "Resync", "Replace synchronisation between video and graph",
                           SP::SP_BrowserReload);
    actFloatVideo = MakeAction(&owner, "actFloatVideo", "Show video in a separate window",
                               "Show video in a separate window", ViewerIcon("floatvideo"));
    actShowVideo =
        MakeAction(&owner, "actShowVideo", "Goto video window", "Goto video window", ViewerIcon("showvideo"));
    actDockVideo = MakeAction(&owner, "actDockVideo", "Dock video in main window", "Dock video in main window",
                              ViewerIcon("dockvideo"));
    actShowVideo->setVisible(false);
    actDockVideo->setVisible(false);
}

// The video area: the sync buttons at the left, the player centred above its buttons.
void TVideoArea::CreatePanels(QSplitter& Splitter)
{
    panTop = new QWidget(&Splitter);
    panTop->setObjectName("panTop");
    panVideo = new QWidget(panTop);
    panVideo->setObjectName("panVideo");
    auto* video = new QVBoxLayout(panVideo);
    video->setContentsMargins(0, 0, 0, 0);
    FPlayer = new TMPlayer(panVideo);
    FPlayer->setObjectName("Player");
    FPlayer->SetPaused(false);
    video->addWidget(FPlayer);
    PlayerLink = std::make_unique<TPlayerLink>(*FPlayer, Moment);
    PlayerStart = new TPlayerWindowWait([this] { return FPlayer->WindowReady(); }, this);
    PlayerStart->setObjectName("WindowWait");
    SizeWait = new TPlayerSizeWait([this] { return FPlayer->VideoSizeSoFar(); }, this);

    panTopCaption = new QLabel(panTop);
    panTopCaption->setObjectName("panTopCaption");
    panTopCaption->setAlignment(Qt::AlignCenter);
    panTopCaption->lower();
    CreateButtonColumn();
    panVideo->setAutoFillBackground(true);
    panVideo->setStyleSheet("#panVideo { border: 1px solid palette(mid); }");
    CreateVCRPanel();
    // The sync column stands above the player buttons, which span the area's whole least width:
    // the area is never lower than both together.
    panTop->setMinimumHeight(
        std::max(kVCRSize.height() + 2 + kLeastVideoHeight, panVideoButtons->sizeHint().height() + kVCRSize.height()));
    panTop->hide();
    Splitter.insertWidget(0, panTop);
}

void TVideoArea::CreateButtonColumn()
{
    panVideoButtons = new QWidget(panTop);
    panVideoButtons->setObjectName("panVideoButtons");
    auto* column = new QVBoxLayout(panVideoButtons);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    SpeedButton1 = ActionButton(panVideoButtons, "SpeedButton1", actSync, Qt::ToolButtonTextOnly);
    SpeedButton2 = ActionButton(panVideoButtons, "SpeedButton2", actUnSync, Qt::ToolButtonTextOnly);
    SpeedButton3 = ActionButton(panVideoButtons, "SpeedButton3", actResync, Qt::ToolButtonTextOnly);
    for (QToolButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(button);
    }
    auto* glyphs = new QHBoxLayout;
    btnGotoMain = ActionButton(panVideoButtons, "btnGotoMain", &actGotoMain, Qt::ToolButtonIconOnly);
    btnFloatVideo = ActionButton(panVideoButtons, "btnFloatVideo", actFloatVideo, Qt::ToolButtonIconOnly);
    btnDockVideo = ActionButton(panVideoButtons, "btnDockVideo", actDockVideo, Qt::ToolButtonIconOnly);
    for (QToolButton* button : {btnGotoMain, btnFloatVideo, btnDockVideo}) {
        button->setIconSize(QSize(18, 18));
        glyphs->addWidget(button);
    }
    glyphs->addStretch();
    column->addLayout(glyphs);
    column->addStretch();
    // Wide enough for the longest caption in the font at hand.
    panVideoButtons->setFixedWidth(std::max(64, column->sizeHint().width()));
    panVideoButtons->raise();
}

void TVideoArea::CreateVCRPanel()
{
    panVCR = new QWidget(panTop);
    panVCR->setObjectName("panVCR");
    panVCR->setFixedSize(kVCRSize);
    auto* row = new QHBoxLayout(panVCR);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);

    rgVideoSpeed = new QGroupBox(panVCR);
    rgVideoSpeed->setObjectName("rgVideoSpeed");
    rgVideoSpeed->setFlat(true);
    auto* speeds = new QHBoxLayout(rgVideoSpeed);
    speeds->setContentsMargins(2, 0, 2, 0);
    VideoSpeeds = new QButtonGroup(rgVideoSpeed);
    const char* captions[] = {"Slow (1/3)", "Normal", "Fast (x3)"};
    for (int k = 0; k < 3; ++k) {
        auto* item = new QRadioButton(captions[k], rgVideoSpeed);
        VideoSpeeds->addButton(item, k);
        speeds->addWidget(item);
    }
    VideoSpeeds->button(1)->setChecked(true);
    row->addWidget(rgVideoSpeed);

    btnPlay = VCRButton(panVCR, "btnPlay", QStyle::SP_MediaPlay, "Play video");
    btnPause = VCRButton(panVCR, "btnPause", QStyle::SP_MediaPause, "Pause video");
    btnForward = VCRButton(panVCR, "btnForward", QStyle::SP_MediaSeekForward, "Advance one frame");
    btnBackward = VCRButton(panVCR, "btnBackward", QStyle::SP_MediaSeekBackward, "Back up video five seconds");
    for (QToolButton* button : {btnPlay, btnPause, btnForward, btnBackward})
        row->addWidget(button);
    tbVideo = new QSlider(Qt::Horizontal, panVCR);
    tbVideo->setObjectName("tbVideo");
    tbVideo->setRange(0, 100);
    tbVideo->setTickPosition(QSlider::NoTicks);
    tbVideo->setToolTip("Set video position");
    row->addWidget(tbVideo, 1);
    lblVideoPos = new QLabel(panVCR);
    lblVideoPos->setObjectName("lblVideoPos");
    lblVideoPos->setFixedWidth(48);
    lblVideoPos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(lblVideoPos);
    btnSound = new QToolButton(panVCR);
    btnSound->setObjectName("btnSound");
    btnSound->setText("Sound");
    btnSound->setCheckable(true);
    btnSound->setChecked(true);
    row->addWidget(btnSound);

    timVideoPlaying = new QTimer(this);
    timVideoPlaying->setObjectName("timVideoPlaying");
    timVideoPlaying->setInterval(kFollowMs);
}

void TVideoArea::ConnectHandlers()
{
    auto on = [this](auto* sender, auto signal, void (TVideoArea::*handler)()) {
        connect(sender, signal, this, GuardedSlot([this, handler] { (this->*handler)(); }));
    };
    on(actAttachVideo, &QAction::triggered, &TVideoArea::actAttachVideoExecute);
    on(actSync, &QAction::triggered, &TVideoArea::actSyncExecute);
    on(actUnSync, &QAction::triggered, &TVideoArea::actUnSyncExecute);
    on(actResync, &QAction::triggered, &TVideoArea::actResyncExecute);
    on(actFloatVideo, &QAction::triggered, &TVideoArea::actFloatVideoExecute);
    on(actDockVideo, &QAction::triggered, &TVideoArea::actDockVideoExecute);
    on(actShowVideo, &QAction::triggered, &TVideoArea::actShowVideoExecute);
    on(&Splitter1, &QSplitter::splitterMoved, &TVideoArea::Splitter1Moved);
    on(VideoSpeeds, &QButtonGroup::idClicked, &TVideoArea::rgVideoSpeedClick);
    on(btnSound, &QToolButton::clicked, &TVideoArea::btnSoundClick);
    on(tbVideo, &QSlider::valueChanged, &TVideoArea::tbVideoChange);
    on(timVideoPlaying, &QTimer::timeout, &TVideoArea::timVideoPlayingTimer);
    for (QToolButton* button : {btnPlay, btnPause, btnForward, btnBackward})
        connect(button, &QToolButton::clicked, this, GuardedSlot([this, button] { btnVCRClick(button); }));
    // The player's events come from the handlers of its process: what they raise is shown after.
    FPlayer->SetOnProgress([this](TMPlayer& Player) {
        GuardedLater([this, &Player] {
            Moment = Player.Position();
            PlayerProgress();
        });
    });
    FPlayer->SetOnFailedOpen([this](TMPlayer&) { GuardedLater([this] { PlayerFailedOpen(); }); });
    FPlayer->SetOnPlayEnd([this](TMPlayer&) { GuardedLater([this] { PlayerEnded(); }); });
    new TEventHook(panTop, QEvent::Resize, [this](QEvent*) {
        Guarded([this] { panTopResize(); });
        return false;
    });
    // A viewer that starts with its video floating shows the floating window before its own,
    // which then covers it: it comes to the front once the main window is on the screen. Only
    // then: a later show of the main window (going to it from the video) means to cover it.
    const auto startUp = std::make_shared<TEventHook*>();
    *startUp = new TEventHook(&Window, QEvent::Show, [this, startUp](QEvent* e) {
        if (e->spontaneous())
            return false;
        Window.removeEventFilter(*startUp);
        (*startUp)->deleteLater();
        QTimer::singleShot(0, this, [this] {
            if (FFloatingVideo && FFloatingVideo->isVisible())
                FFloatingVideo->raise();
        });
        return false;
    });
}

void TVideoArea::RestoreSettings(const TMemIniFile& Ini)
{
    VideoAreaHeight = Ini.ReadInteger("Main", "Splitter", VideoAreaHeight);
    Splitter1.setSizes({VideoAreaHeight, Splitter1.height() - VideoAreaHeight});
    if (Ini.ReadBool("Main", "FloatVideo", false))
        actFloatVideo->trigger();
}

void TVideoArea::SaveSettings(TMemIniFile& Ini)
{
    Ini.WriteInteger("Main", "Splitter", VideoAreaHeight);
    Ini.WriteBool("Main", "FloatVideo", FFloatingVideo != nullptr);
    FreeFloatingVideo();
}

std::optional<int32_t> TVideoArea::CurrentRun() const { return Host.CurrentRun(); }

void TVideoArea::UpdateVideoActions()
{
    const std::optional<int32_t> run = CurrentRun();
    actAttachVideo->setEnabled(run.has_value());
    const TSyncActions actions = SyncActionsFor(Doc, run, FPlayer->FailedOpen());
    actSync->setEnabled(actions.Sync);
    actUnSync->setEnabled(actions.UnSync);
    actResync->setEnabled(actions.Resync);
}

void TVideoArea::NewLog(bool HasRunVideos)
{
    ForgetVideo();
    ShowVideoArea(HasRunVideos);
}

// A new log starts without the previous one's video, so that saving it never names that video.
void TVideoArea::ForgetVideo()
{
    StopPlayer();
    FPlayer->SetMediaAddr("");
    VideoLoaded = false;
    NoPicture = false;
    FVideoWidth = FVideoHeight = 0;
    FVideoLength = 0;
    Follow.VideoSeekPending = false;
    panTopCaption->clear();
    panVCR->setEnabled(false);
    ClearVideoPosition();
}

// Another file starts without the position of the one before.
void TVideoArea::ClearVideoPosition()
{
    HeadFor(0);
    lblVideoPos->clear();
    TrackBarUpdating = true;
    tbVideo->setValue(0);
    TrackBarUpdating = false;
}

void TVideoArea::ShowVideoArea(bool Visible)
{
    panTop->setVisible(Visible);
    if (FFloatingVideo)
        FFloatingVideo->setVisible(Visible);
    actShowVideo->setVisible(Visible && FFloatingVideo);
    actDockVideo->setVisible(Visible && FFloatingVideo);
}

// A start gives up wherever it is: one still waiting for the window never runs, and a player
// that has not started playing reads no commands yet, so it is killed rather than asked to quit
// and awaited. A player that plays its media, with a picture or without, is asked to quit (and
// killed when it does not within a second). Either way the run is let go, also one whose player
// has gone without its end reported yet: nothing it says or how it ends reaches the area any more.
void TVideoArea::StopPlayer()
{
    PlayerStart->Cancel();
    SizeWait->Cancel();
    if (FPlayer->Active() && FPlayer->PlaybackStarted())
        FPlayer->Close();
    else
        FPlayer->Kill();
}

void TVideoArea::ReadVideoSize()
{
    SizeWait->Run([this](QPoint Size) { TakeVideoSize(Size); });
}

void TVideoArea::actAttachVideoExecute()
{
    const std::optional<QString> name =
        Prompter().OpenFileName(&Window, "Open", QString::fromStdString(Doc.Folder()), "All files (*)");
    // The shown runs are taken after the dialog: a hand-over may have come in meanwhile.
    const std::optional<TShownRuns> shown = Host.ShownRuns();
    if (!name || !shown)
        return;
    AttachVideo(Doc, *shown, Utf8ToCp1252(name->toStdString()));
    actSync->setEnabled(true);
    actUnSync->setEnabled(false);
    LoadVideoForRun();
    Host.Changed();
}

void TVideoArea::LoadVideoForRun()
{
    const std::optional<int32_t> run = CurrentRun();
    if (!run || static_cast<size_t>(*run) >= Doc.RunVideos.size())
        return;
    const QString name = FromCp1252(Doc.RunVideos[static_cast<size_t>(*run)]);
    if (!VideoLoaded || FPlayer->MediaAddr() != name) {
        VideoLoaded = true;
        StopPlayer();
        FPlayer->SetMediaAddr(name);
        NoPicture = false;
        // The new file's size and length are the player's to tell.
        FVideoWidth = FVideoHeight = 0;
        FVideoLength = 0;
        ClearVideoPosition();
        panTop->setToolTip(name);
        rgVideoSpeed->setToolTip(name);
        panTop->show();
        panVCR->show();
        for (QAction* action : {actSync, actUnSync, actResync})
            action->setVisible(true);
        actResync->setEnabled(false);
        rgVideoSpeed->show();
        // A run without a video keeps the player buttons in their place, with nothing to play.
        panVCR->setEnabled(!name.isEmpty());
        if (FFloatingVideo) {
            FFloatingVideo->show();
            actShowVideo->setVisible(true);
            actDockVideo->setVisible(true);
        }
        if (!name.isEmpty()) {
            panTopCaption->clear();
            panVideo->show();
            PlayerStart->Run([this] { OpenVideo(0); });
        } else {
            panVideo->hide();
            panTopCaption->setText("No video attached to this run");
        }
    }
    UpdateVideoActions();
}

// The player starts on the panel's room as the window has it now: the room beside the button
// column while the clip's size is not known.
void TVideoArea::OpenVideo(double Position)
{
    panTopResize();
    FPlayer->SetPaused(true);
    StartPlayer(Position);
}

// The moment shown is the one the start heads for until the player tells one; the speed goes out
// with the prefix that keeps the pause, so that Pause and a frame step right after a start do not
// play on.
void TVideoArea::StartPlayer(double Position)
{
    SetPlayerSound();
    FPlayer->Open();
    HeadFor(Position);
    if (Position > 0)
        FPlayer->SetPosition(Position);
    FPlayer->SetSpeedKeepingPause(SelectedSpeed());
    ReadVideoSize();
}

bool TVideoArea::StartStoppedPlayer(double Position)
{
    if (PlayerStart->Waiting()) {
        PlayerStart->Cancel();
        OpenVideo(Position);
        return true;
    }
    if (FPlayer->Active())
        return false;
    if (FPlayer->EndedUnexpectedly()) {
        panTopCaption->clear();
        panVideo->show();
    }
    StartPlayer(Position);
    return true;
}

// A file without picture holds nothing else to play: with the sound off it plays muted.
void TVideoArea::SetPlayerSound()
{
    const bool sound = btnSound->isChecked();
    FPlayer->SetSound(sound || NoPicture);
    FPlayer->SetAudioOut(sound || !NoPicture ? TMPlayerAudioOut::maoWin32 : TMPlayerAudioOut::maoNull);
}

void TVideoArea::SeekTo(double Position)
{
    FPlayer->SetPosition(Position);
    HeadFor(Position);
}

void TVideoArea::HeadFor(double Position) { Moment = std::max(Position, 0.0); }

// The size as far as the player has told it, whenever it tells it; one that tells none (a file
// without picture, a player that has ended) leaves the size known.
void TVideoArea::TakeVideoSize(QPoint Size)
{
    if (Size.x() > 0 && Size.y() > 0) {
        FVideoWidth = Size.x();
        FVideoHeight = Size.y();
    }
    panTopResize();
    if (FVideoLength <= 0)
        FVideoLength = FPlayer->GetLength();
    UpdateVideoActions();
}

void TVideoArea::actSyncExecute()
{
    const std::optional<TShownRuns> shown = Host.ShownRuns();
    if (!shown || Chart.Cursors(0).Index() < 0)
        return;
    SyncVideo(Doc, *shown, Chart.Cursors(0).X(), Moment);
    actSync->setEnabled(false);
    actUnSync->setEnabled(true);
    actResync->setEnabled(false);
    Host.Changed();
}

void TVideoArea::actUnSyncExecute()
{
    const std::optional<TShownRuns> shown = Host.ShownRuns();
    if (!shown)
        return;
    UnSyncVideo(Doc, *shown);
    actSync->setEnabled(true);
    actUnSync->setEnabled(false);
    actResync->setEnabled(true);
    Host.Changed();
}

void TVideoArea::actResyncExecute()
{
    const std::optional<TShownRuns> shown = Host.ShownRuns();
    if (!shown || !ResyncVideo(Doc, *shown))
        return;
    actUnSync->setEnabled(true);
    actSync->setEnabled(false);
    actResync->setEnabled(false);
    PlayerProgress();
}

// A run with another video loads it (session view), a synchronised run seeks the video to the
// cursor. Nothing while the video itself moves the cursor.
void TVideoArea::CursorToVideo(int32_t Run)
{
    const std::optional<TShownRuns> shown = Host.ShownRuns();
    if (!shown || MovingCursor)
        return;
    if (RunNeedsVideoLoad(Doc, *shown, *PlayerLink, Run))
        LoadVideoForRun();
    Follow.CursorToVideo(Doc, *shown, *PlayerLink, Run, Chart.Cursors(0).X());
    UpdateVideoActions();
}

// Each position the player reports: its label and the track bar, then, for a synchronised run,
// the cursor, without seeking the video again.
void TVideoArea::PlayerProgress()
{
    const double position = Moment;
    lblVideoPos->setText(PositionText(position));
    // A player slow to start may tell the length only after the open stopped waiting for it.
    if (FVideoLength <= 0)
        FVideoLength = FPlayer->GetLength();
    if (FVideoLength > 0) {
        TrackBarUpdating = true;
        tbVideo->setValue(static_cast<int>(std::nearbyint(position / FVideoLength * 100)));
        TrackBarUpdating = false;
    }
    const std::optional<TShownRuns> shown = Host.ShownRuns();
    const std::optional<double> x = shown ? Follow.VideoToCursor(Doc, *shown, *PlayerLink) : std::nullopt;
    if (!x)
        return;
    MovingCursor = true;
    TStripCursor& cursor = Chart.Cursors(0);
    cursor.SetX(*x);
    cursor.EnsureVisible(0, 0.2f);
    MovingCursor = false;
}

void TVideoArea::PlayerFailedOpen()
{
    panTopCaption->setText("Failed to open \n" + FPlayer->MediaAddr());
    panVideo->hide();
    panVCR->hide();
    rgVideoSpeed->hide();
    for (QAction* action : {actSync, actUnSync, actResync})
        action->setVisible(false);
    UpdateVideoActions();
}

// A player that ended of itself leaves no picture: the panel says so, where the picture was,
// until the player is started again.
void TVideoArea::PlayerEnded()
{
    if (FPlayer->FoundOnlySound()) {
        // From the event loop, not inside the end report of the run before.
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { PlayMuted(); }); }, Qt::QueuedConnection);
        return;
    }
    if (!FPlayer->EndedUnexpectedly())
        return;
    panTopCaption->setText("The video player ended unexpectedly \n" + FPlayer->MediaAddr());
    panVideo->hide();
}

// The sound off on a file whose player found only a sound in it, and nothing to play without
// it: the file plays muted, from the moment the start headed for. Once only: a file that plays
// no better muted is not started again and again. Not once another start has come, or another
// file, or the sound again.
void TVideoArea::PlayMuted()
{
    if (!FPlayer->FoundOnlySound() || btnSound->isChecked() || NoPicture || FPlayer->Active() || PlayerStart->Waiting()
        || FPlayer->MediaAddr().isEmpty())
        return;
    NoPicture = true;
    StartPlayer(Moment);
}

// The player plays at the speed shown already: every start applies it, and so does a choice
// while a player runs.
void TVideoArea::btnVCRClick(QWidget* Sender)
{
    // Back goes 4 s before the moment shown, also from the end of a clip that has played out.
    const double back = Moment - kBackwardSeconds;
    const bool started = StartStoppedPlayer(Sender == btnBackward ? back : 0);
    if (Sender == btnPlay)
        FPlayer->SetPaused(false);
    else if (Sender == btnPause)
        FPlayer->SetPaused(true);
    else if (Sender == btnForward)
        FPlayer->FrameStep();
    else if (Sender == btnBackward && !started)
        SeekTo(back);
    // A paused player tells its new place only when asked: the label, the track bar and a
    // synchronised cursor go back with it.
    if (Sender == btnBackward)
        FPlayer->RequestTimePos();
    timVideoPlaying->start();
}

// A choice plays a running player on at that speed, and its position is followed from then on.
// A speed chosen while no player runs is kept by the choice: the next start applies it.
void TVideoArea::rgVideoSpeedClick()
{
    if (!FPlayer->Active())
        return;
    FPlayer->SetSpeed(SelectedSpeed());
    timVideoPlaying->start();
}

double TVideoArea::SelectedSpeed() const { return kSpeeds[std::clamp(VideoSpeeds->checkedId(), 0, 2)]; }

// The sound option takes effect when the player starts: a running one starts again, and goes on
// from the moment shown, or from where its own start headed while that start is under way.
void TVideoArea::btnSoundClick()
{
    if (!FPlayer->Active())
        return;
    NoPicture = NoPicture || FPlayer->PlaysWithoutPicture();
    const double position = Moment;
    StopPlayer();
    StartPlayer(position);
}

// A track bar moved while no player runs starts it, and shows the moment chosen, paused.
void TVideoArea::tbVideoChange()
{
    if (TrackBarUpdating)
        return;
    const double position = tbVideo->value() * FVideoLength / 100;
    if (!FPlayer->Active()) {
        FPlayer->SetPaused(true);
        StartStoppedPlayer(position);
    } else if (tbVideo->hasFocus()) {
        SeekTo(position);
    }
    FPlayer->RequestTimePos();
}

void TVideoArea::timVideoPlayingTimer()
{
    if (FPlayer->Active() && !FPlayer->Paused())
        FPlayer->RequestTimePos();
}

// The player's buttons at the bottom, centred; the video letter-boxed above them.
void TVideoArea::panTopResize()
{
    const int clientWidth = panTop->width();
    panVCR->move((clientWidth - panVCR->width()) / 2, panTop->height() - panVCR->height());
    const int h = panVCR->y() - 2;
    const int w = clientWidth;
    panTopCaption->setGeometry(0, 0, w, std::max(h, 0));
    if (h <= 0)
        return;
    // Until the player tells the clip's size, and for a file without picture, the player has the
    // room beside the button column: its window, drawn by the X server above every sibling, would
    // cover the buttons.
    if (FVideoHeight <= 0) {
        const int column = panVideoButtons->geometry().right() + 1;
        panVideo->setGeometry(column, 0, std::max(w - column, 0), h);
        return;
    }
    const float aspect = static_cast<float>(FVideoWidth) / static_cast<float>(FVideoHeight);
    const float room = static_cast<float>(w) / static_cast<float>(h);
    int width = w;
    int height = h;
    if (aspect > room)
        height = static_cast<int>(std::nearbyint(static_cast<float>(w) / aspect));
    else
        width = static_cast<int>(std::nearbyint(static_cast<float>(h) * aspect));
    panVideo->setGeometry((w - width) / 2, (h - height) / 2, width, height);
}

void TVideoArea::actFloatVideoExecute()
{
    if (!FFloatingVideo)
        FFloatingVideo = new TfrmFloatingVideo(*FPlayer);
    const bool shown = !panTop->isHidden();
    FFloatingVideo->Hold(panTop);
    panTop->setVisible(shown);
    if (shown)
        FFloatingVideo->show();
    SettingsIni->WriteBool("Main", "FloatVideo", true);
    actShowVideo->setVisible(shown);
    actDockVideo->setVisible(shown);
    actFloatVideo->setVisible(false);
    actGotoMain.setVisible(true);
}

// The video area goes back above the chart at its own height.
void TVideoArea::DockVideoArea()
{
    const bool shown = !panTop->isHidden();
    Window.winId();  // the player's native window needs one to move into
    Splitter1.insertWidget(0, panTop);
    panTop->setVisible(shown);
    Splitter1.setSizes({VideoAreaHeight, Splitter1.height() - VideoAreaHeight});
}

// Frees the floating window, its placement kept, after taking the video area back.
void TVideoArea::FreeFloatingVideo()
{
    if (!FFloatingVideo)
        return;
    DockVideoArea();
    delete FFloatingVideo;
    FFloatingVideo = nullptr;
}

void TVideoArea::actDockVideoExecute()
{
    FreeFloatingVideo();
    actShowVideo->setVisible(false);
    actDockVideo->setVisible(false);
    actGotoMain.setVisible(false);
    actFloatVideo->setVisible(true);
}

// Closing the floating window only hides it.
void TVideoArea::actShowVideoExecute()
{
    if (!FFloatingVideo)
        return;
    FFloatingVideo->show();
    FFloatingVideo->raise();
    FFloatingVideo->activateWindow();
}

void TVideoArea::Splitter1Moved()
{
    if (!panTop->isHidden() && !FFloatingVideo)
        VideoAreaHeight = panTop->height();
}

}  // namespace zkt
