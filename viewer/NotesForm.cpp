/*
 * Builds and runs the run-note pop-up. ShowNotes reads the run's note from the store, fills a new
 * form with it, adds the form to a shared list of open pop-ups and grows it out from near the
 * pointer. The form closes when a timer finds the pointer outside while Edit1 still holds the
 * focus, or when it loses activation. closeEvent stores the note once through FormClose, fades the
 * form out, and then closes it for good, which removes it from the list. CloseNotesOf uses that
 * list to store and close every pop-up on a store before the store changes.
 */
#include "NotesForm.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <vector>

#include "AppErrorBox.h"
#include "Named.h"
#include "RunNoteText.h"
#include "ViewLogText.h"

namespace zkt {

namespace {

constexpr int kWidth = 281;
constexpr int kHeight = 253;

// Holds every pop-up that ShowNotes opened and closeEvent has not yet removed. QPointer entries
// become null when a pop-up is freed another way (for example with its Owner), so every reader
// tests them.
std::vector<QPointer<TfrmNotes>>& OpenNotes()
{
    static std::vector<QPointer<TfrmNotes>> notes;
    return notes;
}

QLabel* Caption(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLineEdit* NoteEdit(QWidget* parent, const char* name)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setFrame(false);
    return edit;
}

}  // namespace

// Defaults to the real cursor; the timer and the placement in ShowNotes both read the pointer only
// through this.
std::function<QPoint()> TfrmNotes::PointerPos = [] { return QCursor::pos(); };

TfrmNotes::TfrmNotes(QWidget* Owner) : QWidget(Owner)
{
    setObjectName("frmNotes");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Only an accepted close frees the pop-up. closeEvent ignores the first close so the fade can
    // run.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    // Without tracking, move events would arrive only while a button is held, and FormMouseMove
    // could not restart the leave timer.
    setMouseTracking(true);
    resize(kWidth, kHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(2);
    // The pop-up grows from a point when it opens: its layout must not hold it at full size.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    // Edit1 sits behind the front setting's edit: it takes the focus without being seen.
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit1->setFixedSize(8, 8);
    edFrontSuspension = NoteEdit(this, "edFrontSuspension");
    edRearSuspension = NoteEdit(this, "edRearSuspension");
    edTrack = NoteEdit(this, "edTrack");
    memoOtherNotes = Named(new QPlainTextEdit(this), "memoOtherNotes");
    memoOtherNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->addWidget(Caption(this, "Front susp. setting"), 0, 0);
    grid->addWidget(Edit1, 0, 1, Qt::AlignCenter);
    grid->addWidget(edFrontSuspension, 0, 1);
    grid->addWidget(Caption(this, "Rear susp. setting"), 1, 0);
    grid->addWidget(edRearSuspension, 1, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addWidget(Caption(this, "Track notes"));
    column->addWidget(edTrack);
    column->addWidget(Caption(this, "Other"));
    column->addWidget(memoOtherNotes, 1);
    setFocusProxy(Edit1);

    for (QLineEdit* edit : {edFrontSuspension, edRearSuspension, edTrack}) {
        edit->installEventFilter(this);
        // Setting the text in code also emits textChanged, so ShowNotes clears the flag after
        // filling the fields.
        connect(edit, &QLineEdit::textChanged, this, [this] { Modified(); });
    }
    memoOtherNotes->installEventFilter(this);
    connect(memoOtherNotes, &QPlainTextEdit::textChanged, this, [this] { Modified(); });

    Timer1 = Named(new QTimer(this), "Timer1");
    // Checks twice a second whether the pointer has left the pop-up.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TfrmNotes* TfrmNotes::ShowNotes(TDataLogStore& Store, int32_t Run, std::function<void()> OnStored, QWidget* Owner)
{
    std::string text;
    Store.GetRunNote(Run, text);
    const TRunNote note = ParseRunNote(text);

    auto* form = new TfrmNotes(Owner);
    form->edFrontSuspension->setText(FromCp1252(note.Front));
    form->edRearSuspension->setText(FromCp1252(note.Rear));
    form->edTrack->setText(FromCp1252(note.Track));
    QStringList lines;
    for (const std::string& line : note.Other)
        lines << FromCp1252(line);
    form->memoOtherNotes->setPlainText(lines.join('\n'));
    // A field longer than its box opens at its beginning, where a note starts to be read.
    for (QLineEdit* edit : {form->edFrontSuspension, form->edRearSuspension, form->edTrack})
        edit->setCursorPosition(0);
    form->memoOtherNotes->moveCursor(QTextCursor::Start);

    const QPoint pointer = PointerPos();
    // The pointer lands 50 px right of and 20 px below the pop-up's corner, inside it, so the
    // first timer tick does not close the pop-up at once.
    const QRect target(pointer.x() - 50, pointer.y() - 20, kWidth, kHeight);
    // Filling the fields above set this flag through textChanged; clearing it here means only the
    // user's edits count.
    form->FNoteChanged = false;
    form->Store = &Store;
    form->Run = Run;
    form->OnStored = std::move(OnStored);
    OpenNotes().emplace_back(form);

    // Grow from the centre over 250 ms.
    form->setGeometry(target);
    form->show();
    // The leave timer runs only while Edit1 has the focus, so the pop-up starts out able to close
    // itself.
    form->Edit1->setFocus();
    form->activateWindow();
    form->Timer1->start();
    auto* grow = new QPropertyAnimation(form, "geometry", form);
    grow->setDuration(250);
    // Example: a pointer at (500,300) gives target (450,280) with a size of 281×253, and the
    // animation starts as a 1×1 rectangle at (590,406).
    grow->setStartValue(QRect(target.center(), QSize(1, 1)));
    grow->setEndValue(target);
    grow->start(QAbstractAnimation::DeleteWhenStopped);
    return form;
}

void TfrmNotes::CloseNotesOf(const TDataLogStore* store)
{
    // The loop runs over a copy because each close erases entries from OpenNotes.
    for (const QPointer<TfrmNotes>& form : std::vector<QPointer<TfrmNotes>>(OpenNotes())) {
        if (form && form->Store && form->Store == store) {
            // Calling FormClose directly stores the note now, before the fade. The FormClose that
            // closeEvent runs later finds Store null and returns.
            form->FormClose();
            form->close();
        }
    }
}

void TfrmNotes::Timer1Timer()
{
    // The pop-up is frameless, so its frame geometry is its visible area.
    if (!frameGeometry().contains(PointerPos()))
        close();
}

void TfrmNotes::FormMouseMove()
{
    // Once a field has taken the focus, Enter has stopped the timer and mouse moves do not restart
    // it. From then on only a loss of activation closes the pop-up.
    Timer1->stop();
    if (Edit1->hasFocus())
        Timer1->start();
}

void TfrmNotes::Enter() { Timer1->stop(); }

void TfrmNotes::Modified() { FNoteChanged = true; }

void TfrmNotes::FormDeactivate() { close(); }

void TfrmNotes::mouseMoveEvent(QMouseEvent* e)
{
    FormMouseMove();
    QWidget::mouseMoveEvent(e);
}

void TfrmNotes::changeEvent(QEvent* e)
{
    // Only a visible pop-up that has lost activation closes.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        FormDeactivate();
    QWidget::changeEvent(e);
}

bool TfrmNotes::eventFilter(QObject* watched, QEvent* e)
{
    // Any focus entering a note field stops the leave timer. The event still goes on to the field.
    if (e->type() == QEvent::FocusIn)
        Enter();
    return QWidget::eventFilter(watched, e);
}

void TfrmNotes::closeEvent(QCloseEvent* e)
{
    // Fading tells the two passes apart. The first pass stores the note and starts the fade. The
    // fade's finished signal closes again, and that second pass skips to the erase and accept.
    if (!Fading) {
        Guarded([this] { FormClose(); });
        Fading = true;
        // A timer tick during the fade would call close, reach the accepting branch and free the
        // pop-up mid-fade.
        Timer1->stop();
        // Fade out over 300 ms, then close for good (which frees the pop-up). Platforms without
        // window opacity (the headless one) close at once.
        if (QGuiApplication::platformName() != "offscreen") {
            e->ignore();
            auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
            fade->setDuration(300);
            fade->setStartValue(1.0);
            fade->setEndValue(0.0);
            connect(fade, &QPropertyAnimation::finished, this, [this] { close(); });
            fade->start(QAbstractAnimation::DeleteWhenStopped);
            return;
        }
    }
    // Removes this pop-up, and any entry already nulled, from the shared list.
    std::erase_if(OpenNotes(), [this](const QPointer<TfrmNotes>& p) { return !p || p == this; });
    e->accept();
}

void TfrmNotes::FormClose()
{
    TDataLogStore* store = Store;
    // Store is cleared before the checks, so a second call returns at once. NotePending then
    // reports false whether or not anything was written.
    Store = nullptr;
    // The log may have lost the run since the pop-up opened: such a note has no place to go.
    if (!store || !FNoteChanged || Run < 0 || Run >= store->RunCount())
        return;
    TRunNote note;
    note.Front = Utf8ToCp1252(edFrontSuspension->text().toStdString());
    note.Rear = Utf8ToCp1252(edRearSuspension->text().toStdString());
    note.Track = Utf8ToCp1252(edTrack->text().toStdString());
    note.Other = TextLines(Utf8ToCp1252(memoOtherNotes->toPlainText().toStdString()));
    store->SetRunNote(Run, ComposeRunNote(note));
    // The store is marked modified before OnStored runs, so the callback sees the change.
    store->NotesModified = true;
    if (OnStored)
        OnStored();
}

}  // namespace zkt
