#pragma once
// TfrmFloatingVideo: the video area in a window of its own. It has no controls of its own: while
// the video floats the main window's video area is its only child. Closing it only hides it; its
// placement is kept in the settings section "VideoForm" when it is freed.

#include <QRect>
#include <QWidget>

namespace zkt {

class TMPlayer;

class TfrmFloatingVideo : public QWidget {
public:
    explicit TfrmFloatingVideo(const TMPlayer& Player);
    ~TfrmFloatingVideo() override;

    // Takes the video area and makes it fill the window.
    void Hold(QWidget* VideoArea);

    // Every show (also of the window already shown) titles it with the player's file; a hide
    // keeps the placement the window had.
    void setVisible(bool Visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormShow();
    QRect NormalPlacement() const;

    const TMPlayer& Player;  // its file names the window
    // The normal rectangle from the moment the window was hidden: a window manager that lets go
    // of a hidden window leaves it where its frame was, which is what the window reads then.
    QRect HiddenPlacement;
};

}  // namespace zkt
