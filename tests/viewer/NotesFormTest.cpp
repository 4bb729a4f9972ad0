/*
 * Exercises the run-note pop-up against a store filled by the test support. Each test opens a form
 * for one run, edits its child widgets found by object name, and checks the run's note text in the
 * store and how many times the save callback ran. The fixture swaps the form's static
 * pointer-position hook for a point the test can move, so a test can put the pointer outside the
 * form without moving the real cursor. Closing is asynchronous: tests pump events with Gone until
 * the QPointer is cleared by the form's destruction.
 */
#include "NotesForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <gtest/gtest.h>

#include "FormsLog.h"
#include "FormsTestSupport.h"

namespace zkt {
namespace {

class NotesFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::FillFormsStore(Store);
        // The hook reads Pointer on every call, so assigning Pointer later changes what the form
        // takes as the cursor position.
        TfrmNotes::PointerPos = [this] { return Pointer; };
    }
    void TearDown() override
    {
        // Restores the real cursor, so the static hook does not keep a lambda that captures this
        // fixture after the fixture is destroyed.
        TfrmNotes::PointerPos = [] { return QCursor::pos(); };
    }

    QPointer<TfrmNotes> Open(int32_t run)
    {
        // Every save the form reports adds one to Stored, so the tests can check for exactly 0 or
        // 1 saves.
        return TfrmNotes::ShowNotes(Store, run, [this] { ++Stored; });
    }
    static QLineEdit* Edit(const TfrmNotes& form, const char* name) { return test::Child<QLineEdit>(form, name); }
    static QPlainTextEdit* Memo(const TfrmNotes& form) { return test::Child<QPlainTextEdit>(form, "memoOtherNotes"); }
    static bool Gone(const QPointer<TfrmNotes>& form)
    {
        // True once the QPointer has been cleared by the form's destruction.
        return test::ProcessEventsUntil([&] { return !form; });
    }
    static void EnterField(QWidget* field)
    {
        // The event goes straight to the field, so it counts as entered even though the test
        // window never really holds the focus.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(field, &in);
    }
    std::string Note(int32_t run) const
    {
        std::string text;
        Store.GetRunNote(run, text);
        return text;
    }

    TDataLogStore Store;
    QPoint Pointer{400, 300};
    int Stored = 0;
};

TEST_F(NotesFormTest, OpensAtThePointerWithTheRunsNote)
{
    Store.SetRunNote(
        2, "[Notes]\r\nFront=120 psi\r\nTrack=Bike park\r\n\r\n[Other]\r\nLine0=second lap\r\nLine1=  dry\r\n");
    QPointer<TfrmNotes> form = Open(2);
    EXPECT_EQ(Edit(*form, "edFrontSuspension")->text(), "120 psi");
    // The note has no Rear key, so the rear field opens empty.
    EXPECT_EQ(Edit(*form, "edRearSuspension")->text(), "");
    EXPECT_EQ(Edit(*form, "edTrack")->text(), "Bike park");
    // "Line1=  dry" comes back as "dry": memo lines are trimmed when read and joined with
    // newlines.
    EXPECT_EQ(Memo(*form)->toPlainText(), "second lap\ndry");
    // Filling the fields on opening does not count as a change.
    EXPECT_FALSE(form->NoteChanged());
    EXPECT_TRUE(test::Child<QTimer>(*form, "Timer1")->isActive());
    // With the pointer at (400, 300) the form lands 50 to the left of it and 20 above it, at (350,
    // 280), and measures 281 by 253.
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return form->geometry() == QRect(350, 280, 281, 253); }));
    test::Screenshot(*form, "Notes");
    form->close();
    EXPECT_TRUE(Gone(form));
    EXPECT_EQ(Stored, 0);
}

// Regression: a long setting opened scrolled to its end ("...eed rebound 3 clicks"), hiding
// where it starts.
TEST_F(NotesFormTest, EachFieldOpensShowingItsBeginning)
{
    const std::string longText = "Fork 95 psi, 2 tokens, low-speed compression 4 clicks, high-speed rebound 3 clicks";
    std::string note =
        "[Notes]\r\nFront=" + longText + "\r\nRear=" + longText + "\r\nTrack=" + longText + "\r\n\r\n[Other]\r\n";
    for (int k = 0; k < 30; ++k)
        note += "Line" + std::to_string(k) + "=lap " + std::to_string(k + 1) + "\r\n";
    Store.SetRunNote(1, note);
    QPointer<TfrmNotes> form = Open(1);
    // Waiting until the width is 281 lets the form be laid out before the cursor positions are
    // read.
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return form->width() == 281; }));
    for (QLineEdit* edit : {Edit(*form, "edFrontSuspension"), Edit(*form, "edRearSuspension"), Edit(*form, "edTrack")})
        EXPECT_EQ(edit->cursorPosition(), 0) << edit->objectName().toStdString();
    EXPECT_FALSE(form->NoteChanged());
    EXPECT_EQ(Memo(*form)->textCursor().position(), 0);
    EXPECT_EQ(Memo(*form)->verticalScrollBar()->value(), 0);
    test::Screenshot(*form, "NotesLong");
    form->close();
    EXPECT_TRUE(Gone(form));
}

TEST_F(NotesFormTest, TheChangedNoteIsStoredTrimmedWhenThePopUpLosesActivation)
{
    QPointer<TfrmNotes> form = Open(1);
    EnterField(Edit(*form, "edTrack"));
    Edit(*form, "edTrack")->setText("  muddy  ");
    Memo(*form)->setPlainText("  tyre 1.8 bar\n");
    // Called directly, as on losing activation; it stores the changed note and closes the form.
    form->FormDeactivate();
    // Track is trimmed to "muddy", but the memo line keeps its leading blanks, and its final
    // newline adds no further line.
    EXPECT_EQ(Note(1), "[Notes]\r\nTrack=muddy\r\n\r\n[Other]\r\nLine0=  tyre 1.8 bar\r\n\r\n");
    EXPECT_TRUE(Store.NotesModified);
    EXPECT_EQ(Stored, 1);
    EXPECT_TRUE(Gone(form));
}

TEST_F(NotesFormTest, ChangingAFieldAndChangingItBackStillStores)
{
    Store.SetRunNote(0, "[Notes]\r\nRear=180\r\n\r\n");
    QPointer<TfrmNotes> form = Open(0);
    Edit(*form, "edRearSuspension")->setText("200");
    // The text is back to its opening value, but any edit marks the note changed, so closing
    // stores it and the callback runs once.
    Edit(*form, "edRearSuspension")->setText("180");
    form->close();
    EXPECT_EQ(Note(0), "[Notes]\r\nRear=180\r\n\r\n");
    EXPECT_EQ(Stored, 1);
    EXPECT_TRUE(Gone(form));
}

TEST_F(NotesFormTest, ThePointerLeavingBeforeAFieldIsEnteredClosesWithoutStoring)
{
    QPointer<TfrmNotes> form = Open(3);
    {
        // Text that arrives without a change being noticed, as when the pop-up was filled.
        const QSignalBlocker quiet(Edit(*form, "edTrack"));
        Edit(*form, "edTrack")->setText("typed without entering");
    }
    // No field has been entered, so the pointer leaving closes the form with nothing stored.
    Pointer = {10, 10};
    EXPECT_TRUE(Gone(form));
    EXPECT_EQ(Note(3), "");
    EXPECT_EQ(Stored, 0);
}

TEST_F(NotesFormTest, AfterAFieldWasEnteredThePointerMayWander)
{
    QPointer<TfrmNotes> form = Open(3);
    EnterField(Edit(*form, "edFrontSuspension"));
    // Entering a field stops Timer1, which was active from opening.
    EXPECT_FALSE(test::Child<QTimer>(*form, "Timer1")->isActive());
    // Moving over the background restarts the timer only while Edit1 holds the focus.
    form->FormMouseMove();
    EXPECT_EQ(test::Child<QTimer>(*form, "Timer1")->isActive(), Edit(*form, "Edit1")->hasFocus());
    Pointer = {10, 10};
    QElapsedTimer waited;
    waited.start();
    // Pumps events for 1.2 s of real time with the pointer outside; because a field was entered,
    // the form must still exist afterwards.
    while (waited.elapsed() < 1200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(form);
    // Clicking elsewhere deactivates the pop-up, which closes it.
    form->FormDeactivate();
    EXPECT_TRUE(Gone(form));
}

// Regression: a note stored for a run the log no longer holds (a hand-over replaced the runs
// while the pop-up was open) was written outside the runs. The run is checked on closing, and
// the viewer closes the pop-ups of a log before it changes.
TEST_F(NotesFormTest, ANoteWhoseRunIsGoneIsDroppedAndCloseNotesOfStoresFirst)
{
    QPointer<TfrmNotes> form = Open(5);
    Edit(*form, "edTrack")->setText("last run");
    // Keeping only the first 400 samples leaves two runs, so run 5 is gone and closing drops its
    // note without a save or a change flag.
    Store.SetSamples(TLogArray(Store.Samples.begin(), Store.Samples.begin() + 400));
    ASSERT_EQ(Store.RunCount(), 2);
    form->close();
    EXPECT_EQ(Stored, 0);
    EXPECT_FALSE(Store.NotesModified);
    EXPECT_TRUE(Gone(form));

    form = Open(1);
    Edit(*form, "edTrack")->setText("kept");
    // The form's pending edit is stored into the note before the pop-up closes, so NotePending is
    // false afterwards.
    TfrmNotes::CloseNotesOf(&Store);
    EXPECT_EQ(Note(1), "[Notes]\r\nTrack=kept\r\n\r\n");
    EXPECT_FALSE(form->NotePending());
    EXPECT_TRUE(Gone(form));
}

}  // namespace
}  // namespace zkt
