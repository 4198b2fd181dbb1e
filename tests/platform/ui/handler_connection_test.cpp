#include "platform/ui/handler_connection.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <stdexcept>

#include "platform/ui/dialogs.h"
#include "support/scripted_dialogs.h"

namespace korvanex::testing {
namespace {

class Window : public QWidget {
public:
    int clicks = 0;
    void ButtonClick() {
        ++clicks;
        throw std::runtime_error("Kann nicht nach /x/CDArchiv.ini schreiben");
    }
};

class HandlerConnection : public ::testing::Test {
protected:
    void SetUp() override { setDialogs(&recorder); }
    void TearDown() override { setDialogs(nullptr); }
    ScriptedDialogs recorder{ScriptedDialogs::Unscripted::Default};
    Window window;
};

// A member handler runs on the signal; its failure becomes the error box, and the
// connection stays for the next click.
TEST_F(HandlerConnection, MemberHandlerFailureShowsTheErrorBox) {
    auto* button = new QPushButton(&window);
    connectHandler(button, &QPushButton::clicked, &window, &Window::ButtonClick);
    button->click();
    button->click();
    EXPECT_EQ(window.clicks, 2);
    ASSERT_EQ(recorder.boxes.size(), 2u);
    EXPECT_EQ(recorder.boxes[0].text, "Kann nicht nach /x/CDArchiv.ini schreiben.");
}

// A callable gets the signal's arguments when it takes them, none otherwise; it ends with
// its receiver.
TEST_F(HandlerConnection, CallableTakesTheSignalsArgumentsOrNone) {
    auto* box = new QCheckBox(&window);
    std::vector<bool> states;
    int plain = 0;
    connectHandler(box, &QCheckBox::clicked, &window, [&](bool on) { states.push_back(on); });
    {
        QWidget receiver;
        connectHandler(box, &QCheckBox::clicked, &receiver, [&] { ++plain; });
        box->click();
    }
    box->click();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(plain, 1);
    EXPECT_TRUE(recorder.boxes.empty());
}

}  // namespace
}  // namespace korvanex::testing
