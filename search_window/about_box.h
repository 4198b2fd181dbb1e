#pragma once

#include "search_window/image_list.h"

#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
class QPushButton;

namespace korvanex {

class DialogSounds;

// The About box: program picture, logo and a few lines of text. Created hidden at program
// start, shown (not modal) any number of times; plays its clip whenever it becomes active.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // sounds is not owned and must outlive the box.
    explicit TAboutForm(DialogSounds& sounds, QWidget* parent = nullptr);

    // Shows the box without making it modal and brings it to the front.
    void showBox();

    void FormCreate();
    void FormActivate();
    void BitBtn1Click();

    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QList<QLabel*> textLines;

protected:
    bool event(QEvent* event) override;

private:
    DialogSounds& m_sounds;
    ImageList m_pictureList;
    ImageList m_logoList;
};

}  // namespace korvanex
