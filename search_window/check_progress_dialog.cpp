/*
 * Shows how far work on another thread has come and lets the user ask it to stop. run() starts the
 * worker and blocks in the modal event loop; meanwhile a timer calls refresh(), which turns the
 * counters of the CheckProgress into texts and a bar. That object links both sides: counts come in
 * through it and reject() sets its stop flag, so it must outlive the dialog. The loop ends with
 * the accept() the worker queues when it is done.
 */
#include "search_window/check_progress_dialog.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <exception>
#include <thread>

#include "platform/text/size_text.h"

namespace korvanex {

QString germanNumberText(std::uint64_t value) {
    return QString::fromStdString(germanNumber(value));
}

QString germanBytes(std::uint64_t bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" Bytes");
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // 1536 enters as 1.5 and gives "1,5 KB". The second condition keeps `unit` inside the table,
    // so 2048 TB stays "2048,0 TB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QLatin1Char(' ') + QLatin1String(units[unit]);
}

namespace {

// Hours appear only when there are any, and minutes get a leading zero only behind them: 65 gives
// "1:05", 3725 gives "1:02:05".
QString minutesAndSeconds(std::uint64_t seconds) {
    const std::uint64_t hours = seconds / 3600;
    const QString rest = QStringLiteral("%1:%2")
                             .arg((seconds / 60) % 60, hours ? 2 : 1, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours ? QString::number(hours) + QLatin1Char(':') + rest : rest;
}

}  // namespace

CheckProgressDialog::CheckProgressDialog(QWidget* parent, const QString& title,
                                         CheckProgress& progress)
    : QDialog(parent), m_progress(progress) {
    setObjectName(QStringLiteral("CheckProgress"));
    setWindowTitle(title);
    setModal(true);

    auto* grid = new QGridLayout(this);
    auto row = [&](int at, const QString& caption, const char* name) {
        grid->addWidget(new QLabel(caption, this), at, 0);
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        value->setMinimumWidth(220);
        grid->addWidget(value, at, 1);
        return value;
    };
    filesLabel = row(0, QStringLiteral("Dateien:"), "CheckFiles");
    bytesLabel = row(1, QStringLiteral("Daten:"), "CheckBytes");
    rateLabel = row(2, QStringLiteral("Rate:"), "CheckRate");
    remainingLabel = row(3, QStringLiteral("Restzeit:"), "CheckRemaining");
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("CheckBar"));
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    grid->addWidget(bar, 4, 0, 1, 2);
    cancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("CheckCancel"));
    grid->addWidget(cancelButton, 5, 1, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, &CheckProgressDialog::reject);

    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &CheckProgressDialog::refresh);
}

// QDialog::reject() is not called, as it would end exec() and leave run() waiting in join() with
// no window on screen.
void CheckProgressDialog::reject() {
    // The window stays until the work has seen the request and ended.
    m_progress.stop = true;
    cancelButton->setEnabled(false);
    cancelButton->setText(QStringLiteral("Wird abgebrochen..."));
}

void CheckProgressDialog::refresh() {
    const std::uint64_t files = m_progress.filesDone, filesTotal = m_progress.filesTotal;
    const std::uint64_t bytes = m_progress.bytesDone, bytesTotal = m_progress.bytesTotal;
    filesLabel->setText(germanNumberText(files) + QStringLiteral(" von ") +
                        germanNumberText(filesTotal));
    bytesLabel->setText(bytesTotal
                            ? germanBytes(bytes) + QStringLiteral(" von ") + germanBytes(bytesTotal)
                            : QStringLiteral("–"));
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    // By bytes where content is read, else by files.
    const double done = bytesTotal   ? static_cast<double>(bytes) / static_cast<double>(bytesTotal)
                        : filesTotal ? static_cast<double>(files) / static_cast<double>(filesTotal)
                                     : 0.0;
    bar->setValue(static_cast<int>(done * 1000.0));
    // A share of zero would divide by zero below, and a rate taken from the first half second says
    // little.
    if (elapsed < 0.5 || done <= 0.0) {
        rateLabel->setText(QStringLiteral("–"));
        remainingLabel->setText(QStringLiteral("–"));
        return;
    }
    rateLabel->setText(bytesTotal ? germanBytes(static_cast<std::uint64_t>(bytes / elapsed)) +
                                        QStringLiteral("/s")
                                  : germanNumberText(static_cast<std::uint64_t>(files / elapsed)) +
                                        QStringLiteral(" Dateien/s"));
    // Assumes the speed so far: 20 s for a quarter of the work gives 20 * 0.75 / 0.25 = 60 s,
    // shown as "1:00". The 0.5 rounds to the nearest second.
    remainingLabel->setText(
        minutesAndSeconds(static_cast<std::uint64_t>(elapsed * (1.0 - done) / done + 0.5)));
}

void CheckProgressDialog::run(const std::function<void()>& work) {
    std::exception_ptr failure;
    // refresh() measures from m_started, so this comes first; the call then fills the labels
    // before the first tick.
    m_started = std::chrono::steady_clock::now();
    refresh();
    m_timer->start();
    std::thread worker([&] {
        // An exception leaving a thread's function would end the program, so it is kept for the
        // caller's thread.
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // accept() touches widgets and must run on the window's thread; queued, it is carried out
        // by the loop in exec().
        QMetaObject::invokeMethod(
            this, [this] { accept(); }, Qt::QueuedConnection);
    });
    // Closes only through the worker's accept(): reject() merely asks the work to stop.
    exec();
    // The worker refers to `work` and `failure`, so it must have ended before this frame is left.
    // join() also makes its write to `failure` visible to the test below.
    worker.join();
    m_timer->stop();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace korvanex
