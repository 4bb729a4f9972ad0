// TfrmViewLog: the video of the runs. Attaching a video to the shown runs, loading the current
// run's video into the player, synchronising it with the graph and following it both ways (the
// arithmetic is VideoSync's), the player buttons, the letter-boxed video area and its floating
// window.

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ActionButton.h"
#include "AppErrorBox.h"
#include "ECMSChart.h"
#include "EventHook.h"
#include "FloatingVideoForm.h"
#include "KvGlobals.h"
#include "Prompter.h"
#include "ViewLogForm.h"
#include "ViewLogText.h"

namespace zkt {

namespace {

// The player's button row keeps this fixed size, and its height also sets the video area's least
// height (35 + 2 + 24 = 61 pixels). panTopResize places the row at the bottom and fits the video
// into what is left above it.
constexpr QSize kVCRSize(621, 35);
// The video area keeps room for a strip of picture above its buttons.
constexpr int kLeastVideoHeight = 24;
// Interval of the timer that, while the player runs unpaused, asks it for its time position, so
// position reports arrive about twenty times a second.
constexpr int kFollowMs = 50;
// Seconds the backward button moves the player's position back from where it is now.
constexpr double kBackwardSeconds = 4.0;
// Playback speeds indexed by the speed radio buttons' ids 0 to 2 (slow, normal, fast);
// rgVideoSpeedClick maps id 2 to three times normal speed.
constexpr double kSpeeds[] = {0.33, 1.0, 3.0};

// A button that shows its action and, like a tool bar's, only while the action is visible.
QToolButton* ActionButton(QWidget* parent, const char* name, QAction* action, Qt::ToolButtonStyle style)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // The default action gives the button its text or icon, tool tip and enabled state, and
    // clicking the button triggers that action.
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    FollowVisibility(button, action);
    return button;
}

// Unlike ActionButton, this button has no action. CreateVCRPanel connects its click to
// btnVCRClick, which tells the buttons apart by pointer, and the icon comes from the parent's
// style.
QToolButton* VCRButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// Seconds in general format: up to 15 significant digits, no trailing zeros.
QString PositionText(double seconds)
{
    // For example, 12.5 gives "12.5", or "12,5" where the decimal separator is a comma; 3.0 gives
    // "3".
    QString text = QString::asprintf("%.15g", seconds);
    text.replace('.', QChar(DecimalSeparator));
    return text;
}

}  // namespace

// The video area: the sync buttons at the left, the player centred above its buttons.
void TfrmViewLog::CreateVideoArea()
{
    // PlayerLink is built over *Player and is what the sync arithmetic receives in CursorToVideo
    // and PlayerProgress.
    PlayerLink = std::make_unique<TPlayerLink>(*Player);
    panTopCaption = new QLabel(panTop);
    panTopCaption->setObjectName("panTopCaption");
    panTopCaption->setAlignment(Qt::AlignCenter);
    // The caption covers the whole picture area (see panTopResize). It is lowered beneath its
    // siblings so the video and the button panels stay on top of it.
    panTopCaption->lower();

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
    btnGotoMain = ActionButton(panVideoButtons, "btnGotoMain", actGotoMain, Qt::ToolButtonIconOnly);
    btnFloatVideo = ActionButton(panVideoButtons, "btnFloatVideo", actFloatVideo, Qt::ToolButtonIconOnly);
    btnDockVideo = ActionButton(panVideoButtons, "btnDockVideo", actDockVideo, Qt::ToolButtonIconOnly);
    for (QToolButton* button : {btnGotoMain, btnFloatVideo, btnDockVideo})
        button->setIconSize(QSize(18, 18));
    glyphs->addWidget(btnGotoMain);
    glyphs->addWidget(btnFloatVideo);
    glyphs->addWidget(btnDockVideo);
    glyphs->addStretch();
    column->addLayout(glyphs);
    column->addStretch();
    panVideoButtons->setFixedWidth(64);
    // Raised so the sync buttons at the left stay above the caption and the video.
    panVideoButtons->raise();

    // Keeps room for the button row, a 2-pixel gap and a strip of picture: 35 + 2 + 24 = 61
    // pixels.
    panTop->setMinimumHeight(kVCRSize.height() + 2 + kLeastVideoHeight);
    panVideo->setAutoFillBackground(true);
    panVideo->setStyleSheet("#panVideo { border: 1px solid palette(mid); }");
    CreateVCRPanel();

    // The player reports positions and failed opens through these callbacks; PlayerProgress then
    // moves the graph cursor for a synchronised run.
    Player->OnProgress = [this](TMPlayer&) { Guarded([this] { PlayerProgress(); }); };
    Player->OnFailedOpen = [this](TMPlayer&) { Guarded([this] { PlayerFailedOpen(); }); };
    // Only btnVCRClick starts this timer, and each tick asks for a position only while the player
    // is active and unpaused.
    timVideoPlaying = new QTimer(this);
    timVideoPlaying->setObjectName("timVideoPlaying");
    timVideoPlaying->setInterval(kFollowMs);
    connect(timVideoPlaying, &QTimer::timeout, this, GuardedSlot([this] { timVideoPlayingTimer(); }));

    connect(actAttachVideo, &QAction::triggered, this, GuardedSlot([this] { actAttachVideoExecute(); }));
    connect(actSync, &QAction::triggered, this, GuardedSlot([this] { actSyncExecute(); }));
    connect(actUnSync, &QAction::triggered, this, GuardedSlot([this] { actUnSyncExecute(); }));
    connect(actResync, &QAction::triggered, this, GuardedSlot([this] { actResyncExecute(); }));
    connect(actFloatVideo, &QAction::triggered, this, GuardedSlot([this] { actFloatVideoExecute(); }));
    connect(actDockVideo, &QAction::triggered, this, GuardedSlot([this] { actDockVideoExecute(); }));
    connect(actShowVideo, &QAction::triggered, this, GuardedSlot([this] { actShowVideoExecute(); }));
    connect(Splitter1, &QSplitter::splitterMoved, this, GuardedSlot([this] { Splitter1Moved(); }));
    // panTop's children are placed by hand rather than by a layout, so each resize of panTop
    // reruns panTopResize.
    new TEventHook(panTop, QEvent::Resize, [this](QEvent*) {
        Guarded([this] { panTopResize(); });
        return false;
    });
    // Sets the starting state; with no view, CurrentRun is empty and attaching is disabled.
    UpdateVideoActions();
}

void TfrmViewLog::CreateVCRPanel()
{
    // The row has a fixed size and is positioned by panTopResize, not by a layout of panTop.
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
    // The group's ids 0 to 2 index kSpeeds; button 1 (Normal) is checked first, which matches
    // speed 1.0.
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
    for (QToolButton* button : {btnPlay, btnPause, btnForward, btnBackward}) {
        row->addWidget(button);
        // Each button is captured so btnVCRClick can tell which one sent the click.
        connect(button, &QToolButton::clicked, this, GuardedSlot([this, button] { btnVCRClick(button); }));
    }
    tbVideo = new QSlider(Qt::Horizontal, panVCR);
    tbVideo->setObjectName("tbVideo");
    // The slider works in percent of VideoLength. PlayerProgress writes to it and tbVideoChange
    // converts its value back to seconds.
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
    // Sound starts on; btnSoundClick passes later changes to the player.
    btnSound->setChecked(true);
    row->addWidget(btnSound);

    connect(VideoSpeeds, &QButtonGroup::idClicked, this, GuardedSlot([this] { rgVideoSpeedClick(); }));
    connect(btnSound, &QToolButton::clicked, this, GuardedSlot([this] { btnSoundClick(); }));
    // valueChanged also fires on a programmatic setValue, so PlayerProgress and ClearVideoPosition
    // raise TrackBarUpdating around theirs to keep tbVideoChange from seeking.
    connect(tbVideo, &QSlider::valueChanged, this, GuardedSlot([this] { tbVideoChange(); }));
}

std::optional<TShownRuns> TfrmViewLog::ShownRuns() const
{
    // With no view there are no shown runs, and every caller then leaves the video alone.
    if (!HasView())
        return std::nullopt;
    return ShownRunsOf(*Doc.Store, RunCode, FirstSample);
}

std::optional<int32_t> TfrmViewLog::CurrentRun() const
{
    const std::optional<TShownRuns> shown = ShownRuns();
    if (!shown)
        return std::nullopt;
    // The current run follows from the graph cursor's sample index.
    return CurrentVideoRun(*Doc.Store, *shown, FirstSample, CursorIndex());
}

// Attaching needs a run to attach to; the sync actions follow the current run's video state.
void TfrmViewLog::UpdateVideoActions()
{
    const std::optional<int32_t> run = CurrentRun();
    actAttachVideo->setEnabled(run.has_value());
    // A player that failed to open is one of the inputs SyncActionsFor uses to decide the sync
    // actions.
    const TSyncActions actions = SyncActionsFor(Doc, run, Player->FailedOpen());
    actSync->setEnabled(actions.Sync);
    actUnSync->setEnabled(actions.UnSync);
    actResync->setEnabled(actions.Resync);
}

// A new log starts without the previous one's video, so that saving it never names that video.
void TfrmViewLog::ForgetVideo()
{
    if (Player->Active())
        Player->Close();
    Player->SetMediaAddr("");
    // Zero sizes make panTopResize skip placing the video, and a zero length makes PlayerProgress
    // leave the slider alone.
    VideoWidth = VideoHeight = 0;
    VideoLength = 0;
    Follow.VideoSeekPending = false;
    panTopCaption->clear();
    ClearVideoPosition();
}

// Another file starts without the position of the one before.
void TfrmViewLog::ClearVideoPosition()
{
    lblVideoPos->clear();
    // The flag keeps tbVideoChange from treating this reset as a user seek.
    TrackBarUpdating = true;
    tbVideo->setValue(0);
    TrackBarUpdating = false;
}

void TfrmViewLog::ShowVideoArea(bool Visible)
{
    panTop->setVisible(Visible);
    if (FloatingVideo)
        FloatingVideo->setVisible(Visible);
    // Showing and docking the video only apply while a floating window exists.
    actShowVideo->setVisible(Visible && FloatingVideo);
    actDockVideo->setVisible(Visible && FloatingVideo);
}

void TfrmViewLog::actAttachVideoExecute()
{
    const std::optional<QString> name = Prompter().OpenFileName(this, "Open", "", "All files (*)");
    // The shown runs are taken after the dialog: a hand-over may have come in meanwhile.
    const std::optional<TShownRuns> shown = ShownRuns();
    if (!name || !shown)
        return;
    // The name is stored as Windows-1252, and LoadVideoForRun reads it back with FromCp1252.
    AttachVideo(Doc, *shown, Utf8ToCp1252(name->toStdString()));
    // The freshly attached video is not yet synchronised. These states are set here and then
    // recomputed by UpdateVideoActions at the end of LoadVideoForRun.
    actSync->setEnabled(true);
    actUnSync->setEnabled(false);
    LoadVideoForRun();
    // The document has changed, so saving is offered.
    actFileSave->setEnabled(true);
}

void TfrmViewLog::LoadVideoForRun()
{
    const std::optional<int32_t> run = CurrentRun();
    // A run without an entry in RunVideos leaves the player as it is.
    if (!run || static_cast<size_t>(*run) >= Doc.RunVideos.size())
        return;
    const QString name = FromCp1252(Doc.RunVideos[static_cast<size_t>(*run)]);
    // Only a changed name reopens the player, so consecutive runs with the same video keep its
    // position and state.
    if (Player->MediaAddr() != name) {
        if (Player->Active())
            Player->Close();
        Player->SetMediaAddr(name);
        ClearVideoPosition();
        panTop->setToolTip(name);
        rgVideoSpeed->setToolTip(name);
        panTop->show();
        panVCR->show();
        for (QAction* action : {actSync, actUnSync, actResync})
            action->setVisible(true);
        // A newly loaded video has nothing to resync, and UpdateVideoActions at the end sets all
        // three actions from the document.
        actResync->setEnabled(false);
        rgVideoSpeed->show();
        if (FloatingVideo) {
            FloatingVideo->show();
            actShowVideo->setVisible(true);
            actDockVideo->setVisible(true);
        }
        // An empty name means the run has no video, so the caption takes the place of the picture.
        if (!name.isEmpty()) {
            panTopCaption->clear();
            panVideo->show();
            Player->Open();
            // The video opens paused, and its native size is read so the picture can be
            // letter-boxed.
            Player->SetPaused(true);
            const QPoint size = Player->GetVideoNativeSize();
            VideoWidth = size.x();
            VideoHeight = size.y();
            // Repositions the video now that its aspect ratio is known.
            panTopResize();
            // VideoLength scales both the slider and its seeks.
            VideoLength = Player->GetLength();
        } else {
            panVideo->hide();
            panTopCaption->setText("No video attached to this run");
        }
    }
    UpdateVideoActions();
}

void TfrmViewLog::actSyncExecute()
{
    const std::optional<TShownRuns> shown = ShownRuns();
    // Syncing needs a cursor, and a negative CursorIndex means there is none. The cursor's X is
    // then paired with the player's current position.
    if (!shown || CursorIndex() < 0)
        return;
    SyncVideo(Doc, *shown, scLog->Cursors(0).X(), Player->Position());
    actSync->setEnabled(false);
    actUnSync->setEnabled(true);
    actResync->setEnabled(false);
    actFileSave->setEnabled(true);
}

void TfrmViewLog::actUnSyncExecute()
{
    const std::optional<TShownRuns> shown = ShownRuns();
    if (!shown)
        return;
    UnSyncVideo(Doc, *shown);
    actSync->setEnabled(true);
    actUnSync->setEnabled(false);
    actResync->setEnabled(true);
    actFileSave->setEnabled(true);
}

void TfrmViewLog::actResyncExecute()
{
    const std::optional<TShownRuns> shown = ShownRuns();
    if (!shown || !ResyncVideo(Doc, *shown))
        return;
    actUnSync->setEnabled(true);
    actSync->setEnabled(false);
    actResync->setEnabled(false);
    // Runs at once so the cursor jumps to the video's current position.
    PlayerProgress();
}

// Last step of a cursor move: a run with another video loads it (session view), a synchronised
// run seeks the video to the cursor.
void TfrmViewLog::CursorToVideo(int32_t Run)
{
    const std::optional<TShownRuns> shown = ShownRuns();
    if (!shown)
        return;
    // Loading comes first so that Follow.CursorToVideo seeks the newly loaded video.
    if (RunNeedsVideoLoad(Doc, *shown, *PlayerLink, Run))
        LoadVideoForRun();
    Follow.CursorToVideo(Doc, *shown, *PlayerLink, Run, scLog->Cursors(0).X());
    UpdateVideoActions();
}

// Each position the player reports: its label and the track bar, then, for a synchronised run,
// the cursor, without seeking the video again.
void TfrmViewLog::PlayerProgress()
{
    const double position = Player->Position();
    lblVideoPos->setText(PositionText(position));
    if (VideoLength > 0) {
        TrackBarUpdating = true;
        // For example, position 30 s of a 120 s video sets the slider to 25.
        tbVideo->setValue(static_cast<int>(std::nearbyint(position / VideoLength * 100)));
        TrackBarUpdating = false;
    }
    const std::optional<TShownRuns> shown = ShownRuns();
    // An empty result (no shown runs, or no cursor position from the video) leaves the cursor
    // where it is.
    const std::optional<double> x = shown ? Follow.VideoToCursor(Doc, *shown, *PlayerLink) : std::nullopt;
    if (!x)
        return;
    // IgnoreCursor marks this move as coming from the video, so the cursor's own handling does not
    // seek the video back.
    IgnoreCursor = true;
    TStripCursor& cursor = scLog->Cursors(0);
    cursor.SetX(*x);
    cursor.EnsureVisible(0, 0.2f);
    IgnoreCursor = false;
}

void TfrmViewLog::PlayerFailedOpen()
{
    // The caption replaces the video and its controls, and the sync actions are hidden.
    panTopCaption->setText("Failed to open \n" + Player->MediaAddr());
    panVideo->hide();
    panVCR->hide();
    rgVideoSpeed->hide();
    for (QAction* action : {actSync, actUnSync, actResync})
        action->setVisible(false);
    UpdateVideoActions();
}

void TfrmViewLog::btnVCRClick(QWidget* Sender)
{
    // Every button activates the player first, so a closed player opens before the command.
    Player->SetActive(true);
    if (Sender == btnPlay)
        Player->SetPaused(false);
    else if (Sender == btnPause)
        Player->SetPaused(true);
    else if (Sender == btnForward)
        Player->FrameStep();
    else if (Sender == btnBackward)
        Player->SetPosition(Player->Position() - kBackwardSeconds);
    // Reapplies the chosen speed after each command and starts position polling. The timer checks
    // Paused itself, so a pause needs no stop.
    rgVideoSpeedClick();
    timVideoPlaying->start();
}

void TfrmViewLog::rgVideoSpeedClick()
{
    // checkedId is -1 when no button is checked; the clamp then picks index 0, the slow speed.
    const int item = std::clamp(VideoSpeeds->checkedId(), 0, 2);
    Player->SetSpeed(kSpeeds[item]);
}

// The sound option takes effect when the player starts.
void TfrmViewLog::btnSoundClick()
{
    Player->SetSound(btnSound->isChecked());
    // Restarts an active player so the sound setting takes effect; an inactive one picks it up
    // when next activated.
    if (Player->Active()) {
        Player->Close();
        Player->SetActive(true);
    }
}

void TfrmViewLog::tbVideoChange()
{
    if (TrackBarUpdating)
        return;
    // Only a slider that has focus seeks; for example, 50 on a 120 s video seeks to 60 s. Either
    // way a position report is requested, so the label and cursor follow.
    if (tbVideo->hasFocus())
        Player->SetPosition(tbVideo->value() * VideoLength / 100);
    Player->RequestTimePos();
}

void TfrmViewLog::timVideoPlayingTimer()
{
    if (Player->Active() && !Player->Paused())
        Player->RequestTimePos();
}

// The player's buttons at the bottom, centred; the video letter-boxed above them.
void TfrmViewLog::panTopResize()
{
    const int clientWidth = panTop->width();
    // Example: a 800x300 panTop puts the 621x35 row at (89, 265), leaving h = 263.
    panVCR->move((clientWidth - panVCR->width()) / 2, panTop->height() - panVCR->height());
    const int h = panVCR->y() - 2;
    const int w = clientWidth;
    panTopCaption->setGeometry(0, 0, w, std::max(h, 0));
    if (VideoHeight <= 0 || h <= 0)
        return;
    // Example: a 640x480 video has aspect 1.333 against room 800/263 = 3.04, so the height stays
    // 263, width = round(263 * 1.333) = 351, and the video sits at x = (800 - 351) / 2 = 224, y =
    // 0.
    const float aspect = static_cast<float>(VideoWidth) / static_cast<float>(VideoHeight);
    const float room = static_cast<float>(w) / static_cast<float>(h);
    int width = w;
    int height = h;
    if (aspect > room)
        height = static_cast<int>(std::nearbyint(static_cast<float>(w) / aspect));
    else
        width = static_cast<int>(std::nearbyint(static_cast<float>(h) * aspect));
    panVideo->setGeometry((w - width) / 2, (h - height) / 2, width, height);
}

void TfrmViewLog::actFloatVideoExecute()
{
    // The floating window is created once and kept until FreeFloatingVideo.
    if (!FloatingVideo)
        FloatingVideo = new TfrmFloatingVideo(*Player);
    // Visibility is read before Hold and set again after it, so a hidden video area stays hidden
    // inside the floating window.
    const bool shown = !panTop->isHidden();
    FloatingVideo->Hold(panTop);
    panTop->setVisible(shown);
    if (shown)
        FloatingVideo->show();
    // Records the floating choice in the settings under Main/FloatVideo.
    SettingsIni->WriteBool("Main", "FloatVideo", true);
    actShowVideo->setVisible(shown);
    actDockVideo->setVisible(shown);
    actFloatVideo->setVisible(false);
    actGotoMain->setVisible(true);
}

// The video area goes back above the chart at its own height.
void TfrmViewLog::DockVideoArea()
{
    const bool shown = !panTop->isHidden();
    winId();  // the player's native window needs one to move into
    // Index 0 puts the video area above the chart in the splitter.
    Splitter1->insertWidget(0, panTop);
    AdoptNativeWindows(panTop);
    panTop->setVisible(shown);
    // Example: a 600-pixel splitter with VideoAreaHeight 200 gets sizes 200 and 400.
    Splitter1->setSizes({VideoAreaHeight, Splitter1->height() - VideoAreaHeight});
}

// Frees the floating window, its placement kept, after taking the video area back.
void TfrmViewLog::FreeFloatingVideo()
{
    if (!FloatingVideo)
        return;
    // Docking first takes panTop back into the splitter, so deleting the window leaves the video
    // area in place.
    DockVideoArea();
    delete FloatingVideo;
    FloatingVideo = nullptr;
}

void TfrmViewLog::actDockVideoExecute()
{
    FreeFloatingVideo();
    actShowVideo->setVisible(false);
    actDockVideo->setVisible(false);
    actGotoMain->setVisible(false);
    actFloatVideo->setVisible(true);
}

// Closing the floating window only hides it.
void TfrmViewLog::actShowVideoExecute()
{
    if (!FloatingVideo)
        return;
    FloatingVideo->show();
    FloatingVideo->raise();
    FloatingVideo->activateWindow();
}

void TfrmViewLog::Splitter1Moved()
{
    // Only the docked, shown area's height is remembered; while floating, panTop is not in the
    // splitter.
    if (!panTop->isHidden() && !FloatingVideo)
        VideoAreaHeight = panTop->height();
}

}  // namespace zkt
