/*
 * Stands in for the user in window tests: a test queues answers, runs the window code, then
 * compares the recorded captions, texts, icons, buttons and filters. Message boxes and save
 * dialogs take the front of their queue; input boxes and open dialogs have no queue, so calling
 * one fails the test. The failure is non-fatal and a None or empty answer is still returned, so
 * the calling code runs on.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/dialogs.h"

namespace korvanex::testing {

// Answers the windows' boxes and file dialogs from a script and records what they showed.
// A box or dialog that the script did not expect fails the test.
class ScriptedDialogs : public Dialogs {
public:
    struct Box {
        QString caption;
        QString text;
        BoxIcon icon;
        QList<BoxButton> buttons;
    };

    // An empty optional in saveAnswers is a scripted answer without a file name, unlike an empty
    // queue, which is a failure.
    std::deque<BoxButton> boxAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::vector<Box> boxes;
    std::vector<QString> saveFilters;

    BoxButton messageBox(QWidget*, const QString& caption, const QString& text, BoxIcon icon,
                         const QList<BoxButton>& buttons) override {
        // Recorded before the queue is checked, so an unexpected box can be examined too.
        boxes.push_back({caption, text, icon, buttons});
        if (boxAnswers.empty()) {
            ADD_FAILURE() << "unerwartete Meldung: " << text.toStdString();
            return BoxButton::None;
        }
        const BoxButton answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }

    std::optional<QString> inputBox(QWidget*, const QString&, const QString& prompt,
                                    const QString&) override {
        ADD_FAILURE() << "unerwartete Eingabe: " << prompt.toStdString();
        return std::nullopt;
    }

    std::optional<QString> openFileName(QWidget*, const QString& filter) override {
        ADD_FAILURE() << "unerwarteter Oeffnen-Dialog: " << filter.toStdString();
        return std::nullopt;
    }

    std::optional<QString> saveFileName(QWidget*, const QString& filter) override {
        saveFilters.push_back(filter);
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "unerwarteter Speichern-Dialog";
            return std::nullopt;
        }
        std::optional<QString> answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
};

}  // namespace korvanex::testing
