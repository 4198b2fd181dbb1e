/*
 * Stands in for the user at boxes and file dialogs. A call stores what it was given in the public
 * vectors, then takes the front entry of the answer queue for its kind, so answers are used up in
 * the order the test pushed them. When that queue is empty, the mode given to the constructor
 * decides whether a test failure is also reported before a fallback is returned.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace korvanex::testing {
namespace {

// Takes the next scripted answer; nullopt when the script has run out.
template <typename T>
std::optional<T> next(std::deque<T>& answers) {
    // For queues of optionals the result is nested: an empty outer value means the script ran out,
    // while an outer value holding nullopt is a scripted cancel and counts as an answer.
    if (answers.empty())
        return std::nullopt;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

BoxButton ScriptedDialogs::messageBox(QWidget*, const QString& caption, const QString& text,
                                      BoxIcon icon, const QList<BoxButton>& buttons) {
    boxes.push_back({caption, text, icon, buttons});
    // Runs before the answer is taken, so the callback can inspect the recorded box and still push
    // the answer for it.
    if (whileBoxShown)
        whileBoxShown();
    if (const auto answer = next(boxAnswers))
        return *answer;
    if (m_unscripted == Unscripted::Fail) {
        ADD_FAILURE() << "unerwartete Meldung: " << text.toStdString();
        // ADD_FAILURE does not end the test, so the caller still needs a value to go on with.
        return BoxButton::None;
    }
    return buttons.isEmpty() ? BoxButton::Ok : buttons.first();
}

int ScriptedDialogs::choiceBox(QWidget*, const QString& caption, const QString& text, BoxIcon icon,
                               const QList<QString>& offered) {
    boxes.push_back({caption, text, icon, {}});
    choices.push_back(offered);
    if (whileBoxShown)
        whileBoxShown();
    if (const auto answer = next(choiceAnswers))
        return *answer;
    if (m_unscripted == Unscripted::Fail) {
        ADD_FAILURE() << "unerwartete Frage: " << text.toStdString();
        return -1;
    }
    // The default is index 0, the first offered button, matching messageBox.
    return 0;
}

std::optional<QString> ScriptedDialogs::inputBox(QWidget*, const QString& title,
                                                 const QString& prompt, const QString& text) {
    // A mismatch is reported but does not stop the call; the title and prompt are still recorded
    // and an answer taken.
    EXPECT_EQ(text, QString()) << "the input line starts empty";
    inputTitles.push_back(title);
    inputPrompts.push_back(prompt);
    if (auto answer = next(inputAnswers))
        return *answer;
    if (m_unscripted == Unscripted::Fail)
        ADD_FAILURE() << "unerwartete Eingabe: " << prompt.toStdString();
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::openFileName(QWidget*, const QString& filter,
                                                     const QString& start) {
    openFilters.push_back(filter);
    openStarts.push_back(start);
    if (auto answer = next(openAnswers))
        return *answer;
    if (m_unscripted == Unscripted::Fail)
        ADD_FAILURE() << "unerwarteter Oeffnen-Dialog: " << filter.toStdString();
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::saveFileName(QWidget*, const QString& filter,
                                                     const QString& start) {
    saveFilters.push_back(filter);
    saveStarts.push_back(start);
    if (auto answer = next(saveAnswers))
        return *answer;
    if (m_unscripted == Unscripted::Fail)
        ADD_FAILURE() << "unerwarteter Speichern-Dialog";
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::folderName(QWidget*, const QString& title) {
    folderTitles.push_back(title);
    if (auto answer = next(folderAnswers))
        return *answer;
    if (m_unscripted == Unscripted::Fail)
        ADD_FAILURE() << "unerwarteter Ordner-Dialog: " << title.toStdString();
    return std::nullopt;
}

}  // namespace korvanex::testing
