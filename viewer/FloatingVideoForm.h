#pragma once
// TfrmFloatingVideo: the video area in a window of its own. It has no controls of its own: while
// the video floats the main window's video area is its only child. Closing it only hides it; its
// placement is kept in the settings section "VideoForm" when it is freed.

#include <QWidget>

namespace zkt {

class TMPlayer;

class TfrmFloatingVideo : public QWidget {
public:
    explicit TfrmFloatingVideo(const TMPlayer& Player);
    ~TfrmFloatingVideo() override;

    // Takes the video area and makes it fill the window.
    void Hold(QWidget* VideoArea);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormDestroy();

    const TMPlayer& Player;  // its file names the window
};

}  // namespace zkt
