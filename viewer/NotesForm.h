#pragma once
// TfrmNotes: the small borderless pop-up in which the user reads and edits the note of one run.
// It opens at the mouse pointer, closes by itself when the pointer leaves it before a field was
// entered, and closes when it loses activation; a changed note is stored in the log store then.
// The run is checked again on closing, and the viewer closes its pop-ups before the log they
// edit is replaced or changed, so a note never lands outside the runs.

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "DataLogClasses.h"

class QLineEdit;
class QPlainTextEdit;

namespace zkt {

class TfrmNotes : public QWidget {
public:
    // Opens a pop-up for Run's note. OnStored runs after a changed note was stored (the viewer
    // enables its save action). The pop-up frees itself after closing, or goes with Owner.
    static TfrmNotes* ShowNotes(TDataLogStore& Store, int32_t Run, std::function<void()> OnStored = {},
                                QWidget* Owner = nullptr);
    // Closes every open pop-up on store, storing what it changed, before the store's runs change.
    static void CloseNotesOf(const TDataLogStore* store);
    // Where the mouse pointer is, in screen coordinates (tests put it where they need it).
    static std::function<QPoint()> PointerPos;

    // The user changed a field since the pop-up was filled.
    bool NoteChanged() const { return FNoteChanged; }
    // The pop-up still has its note to deal with (false once stored or dropped).
    bool NotePending() const { return Store != nullptr; }
    int32_t NoteRun() const { return Run; }

    void FormMouseMove();
    void FormDeactivate();

protected:
    void closeEvent(QCloseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit TfrmNotes(QWidget* Owner);
    void FormClose();
    void Timer1Timer();
    void Enter();
    void Modified();

    bool FNoteChanged = false;
    TDataLogStore* Store = nullptr;  // nullptr once the note was dealt with
    int32_t Run = 0;

    QLineEdit* edFrontSuspension = nullptr;
    QLineEdit* edRearSuspension = nullptr;
    QLineEdit* edTrack = nullptr;
    QPlainTextEdit* memoOtherNotes = nullptr;
    QLineEdit* Edit1 = nullptr;  // holds the focus at first, so that no note field is entered
    QTimer* Timer1 = nullptr;

    std::function<void()> OnStored;
    bool Fading = false;  // the fade-out runs; the next close frees the pop-up
};

}  // namespace zkt
