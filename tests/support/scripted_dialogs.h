#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/dialogs.h"

namespace korvanex::testing {

// Answers the boxes and file dialogs from a script and records what they showed.
class ScriptedDialogs : public Dialogs {
public:
    // What a box or dialog gets when its script has run out.
    enum class Unscripted {
        Fail,     // the test fails: nothing was expected (a box answers None, a dialog cancels)
        Default,  // a box answers its first button (OK without buttons), a dialog cancels
    };
    explicit ScriptedDialogs(Unscripted unscripted = Unscripted::Fail) : m_unscripted(unscripted) {}

    struct Box {
        QString caption;
        QString text;
        BoxIcon icon;
        QList<BoxButton> buttons;
    };

    std::vector<Box> boxes;
    std::deque<BoxButton> boxAnswers;
    // Runs while a box is shown, after it was recorded.
    std::function<void()> whileBoxShown;

    // The boxes with buttons of their own texts are recorded in `boxes` too, with no buttons;
    // their texts go here, one list per box.
    std::vector<QList<QString>> choices;
    std::deque<int> choiceAnswers;  // index of the button, -1: closed

    std::vector<QString> inputTitles;
    std::vector<QString> inputPrompts;
    std::deque<std::optional<QString>> inputAnswers;  // nullopt: cancelled

    std::vector<QString> openFilters;
    std::vector<QString> openStarts;                 // where each dialog was to start
    std::deque<std::optional<QString>> openAnswers;  // nullopt: cancelled

    std::vector<QString> saveFilters;
    std::vector<QString> saveStarts;
    std::deque<std::optional<QString>> saveAnswers;  // nullopt: cancelled

    std::vector<QString> folderTitles;
    std::deque<std::optional<QString>> folderAnswers;  // nullopt: cancelled

    BoxButton messageBox(QWidget*, const QString& caption, const QString& text, BoxIcon icon,
                         const QList<BoxButton>& buttons) override;
    int choiceBox(QWidget*, const QString& caption, const QString& text, BoxIcon icon,
                  const QList<QString>& choices) override;
    // The input line always starts empty; other text fails the test.
    std::optional<QString> inputBox(QWidget*, const QString& title, const QString& prompt,
                                    const QString& text) override;
    std::optional<QString> openFileName(QWidget*, const QString& filter,
                                        const QString& start) override;
    std::optional<QString> saveFileName(QWidget*, const QString& filter,
                                        const QString& start) override;
    std::optional<QString> folderName(QWidget*, const QString& title) override;

private:
    Unscripted m_unscripted;
};

}  // namespace korvanex::testing
