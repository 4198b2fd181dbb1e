#pragma once

#include <QDialog>

#include <chrono>
#include <functional>

#include "catalogue/disc_check_run.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvanex {

// The window shown while a check runs: files and bytes done of all, the rate, the time left and
// "Abbrechen". The work runs on a thread of its own; the window follows its progress ten times
// a second and closes when the work ends.
class CheckProgressDialog : public QDialog {
    Q_OBJECT
public:
    CheckProgressDialog(QWidget* parent, const QString& title, CheckProgress& progress);

    // Runs `work` on another thread while the window is shown modally, and returns when it has
    // ended. A failure escaping `work` is thrown again here, on the caller's thread.
    void run(const std::function<void()>& work);

    // Shows the progress as it stands (what the timer does).
    void refresh();

    QLabel* filesLabel = nullptr;
    QLabel* bytesLabel = nullptr;
    QLabel* rateLabel = nullptr;
    QLabel* remainingLabel = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void reject() override;  // Escape and the window's close: as "Abbrechen"

private:
    CheckProgress& m_progress;
    QTimer* m_timer = nullptr;
    std::chrono::steady_clock::time_point m_started;
};

// "1.234" for 1234: germanNumber for the windows.
QString germanNumberText(std::uint64_t value);
// "0 Bytes", "512 Bytes", "1,5 KB", "23,4 MB", "4,7 GB": 1 KB = 1024 bytes, one decimal place.
QString germanBytes(std::uint64_t bytes);

}  // namespace korvanex
