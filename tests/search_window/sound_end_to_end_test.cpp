// The dialog sounds as a user hears them: the real program under Xvfb plays into a private
// PulseAudio server whose only sink is a null sink; parec records that sink's monitor while
// xdotool runs searches and collapses and opens the About box. The recording is then matched
// against the clips sample for sample: every play must start at its clip's first frame, the
// clips not cut off must sound to their end, a cut-off clip must give way to the next at once,
// and nothing else may sound. A second run without any audio server must stay silent, keep
// reacting and print each warning once.
//
// Skips with a message when pulseaudio, parec, Xvfb or xdotool are missing.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <sys/prctl.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/ui/wave_clip.h"
#include "recording_analysis.h"

namespace korvanex::testing {
namespace {

enum ClipId { kOpen, kStop, kAbout };
const char* const kClipNames[] = {"sndOPEN", "sndSTOP", "sndABOUT"};

// Collapsed and opened outer heights of the search window.
constexpr int kClosedHeight = 266;
constexpr int kOpenHeight = 451;

Samples clipSamples(ClipId id) {
    QFile file(QStringLiteral(KORVANEX_CLIP_DIR "/%1.wav").arg(QLatin1String(kClipNames[id])));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto wave = decodeWave(file.readAll());
    if (!wave)
        return {};
    Samples out;
    const QByteArray& f = wave->frames;
    if (wave->format.sampleFormat() == QAudioFormat::Int16) {
        out.resize(std::size_t(f.size() / 2));
        std::memcpy(out.data(), f.constData(), out.size() * 2);
    } else {
        // 8-bit at half the rate: enough for measuring how long it sounds.
        for (char c : f) {
            const auto s = std::int16_t((int(static_cast<unsigned char>(c)) - 128) * 256);
            out.push_back(s);
            out.push_back(s);
        }
    }
    return out;
}

// A child process that dies with the test, whatever ends the test.
std::unique_ptr<QProcess> child(const QProcessEnvironment& env) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    return p;
}

class SoundEndToEndTest : public ::testing::Test {
protected:
    // Skips the test unless every tool is installed.
    static bool haveTools(std::initializer_list<const char*> tools) {
        for (const char* tool : tools) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                std::printf("Sound test skipped: %s is not installed\n", tool);
                return false;
            }
        }
        return true;
    }

    void SetUp() override {
        if (!haveTools({"Xvfb", "xdotool"}))
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(m_dir.isValid());
        const QString d = m_dir.path();
        for (const char* sub : {"run", "run/pulse", "home", "prog"})
            QDir().mkpath(d + "/" + sub);
        QFile::setPermissions(d + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A private runtime folder and home: nothing is shared with any other audio server.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("HOME", d + "/home");
        m_env.insert("XDG_RUNTIME_DIR", d + "/run");
        m_env.insert("XDG_CONFIG_HOME", d + "/home/.config");
        m_env.insert("PULSE_RUNTIME_PATH", d + "/run/pulse");
        m_env.insert("PULSE_STATE_PATH", d + "/home/pulse");
        m_env.insert("PULSE_SERVER", "unix:" + d + "/run/native");
        m_env.remove("PULSE_COOKIE");
        // No session bus: neither the server nor the program may start one of their own.
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        m_env.remove("WAYLAND_DISPLAY");
        startXvfb();
    }

    void TearDown() override {
        for (auto* p : {m_window.get(), m_recorder.get(), m_server.get(), m_xvfb.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(1000);
            }
        }
    }

    void startXvfb() {
        m_env.remove("DISPLAY");
        m_xvfb = child(m_env);
        // -displayfd picks a free display and names it on standard output.
        m_xvfb->start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains('\n') && t.elapsed() < 10000 &&
               m_xvfb->state() != QProcess::NotRunning) {
            m_xvfb->waitForReadyRead(100);
            out += m_xvfb->readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains('\n')) << "Xvfb did not start";
        m_env.insert("DISPLAY", ":" + QString::fromLatin1(out.trimmed()));
    }

    // Starts the private server: a null sink at the clips' own rate, so the recording holds
    // their samples unchanged, and a socket in the private runtime folder.
    void startServer() {
        QProcessEnvironment env = m_env;
        env.remove("DISPLAY");  // the server has no business with X
        m_server = child(env);
        m_server->setProcessChannelMode(QProcess::MergedChannels);
        const QString d = m_dir.path();
        m_server->start(
            "pulseaudio",
            {"-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=30",
             "--disallow-exit=no", "--realtime=no", "--high-priority=no", "--log-target=stderr",
             "-L",
             "module-null-sink sink_name=korvanex_test rate=22050 channels=1 "
             "format=s16le norewinds=1",
             "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + d + "/run/native"});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            QProcess info;
            info.setProcessEnvironment(m_env);
            info.start("pactl", {"info"});
            if (info.waitForFinished(3000) && info.exitCode() == 0)
                return;
            if (m_server->waitForFinished(0))
                break;
            QThread::msleep(100);
        }
        m_server->waitForReadyRead(100);
        FAIL() << "pulseaudio did not start: " << m_server->readAll().toStdString();
    }

    void startRecorder() {
        m_recording = m_dir.path() + "/monitor.raw";
        m_recorder = child(m_env);
        m_recorder->setStandardOutputFile(m_recording);
        m_recorder->start("parec", {"-d", "korvanex_test.monitor", "--format=s16le", "--channels=1",
                                    "--rate=22050", "--raw", "--latency-msec=20"});
        ASSERT_TRUE(m_recorder->waitForStarted());
    }

    Samples stopRecorder() {
        m_recorder->terminate();
        m_recorder->waitForFinished(3000);
        QFile file(m_recording);
        Samples out;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            out.resize(std::size_t(bytes.size() / 2));
            std::memcpy(out.data(), bytes.constData(), out.size() * 2);
        }
        return out;
    }

    // Starts the program from a program folder of its own: a register with one catalogue,
    // sounds on.
    void startWindow() {
        const QString prog = m_dir.path() + "/prog";
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANEX_PROGRAM), prog + "/korvanex"));
        QFile catalogue(prog + "/disc.qmv");
        ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
        for (int folder = 0; folder < 400; ++folder) {
            catalogue.write(QStringLiteral("\002D:\\DATEN\\ORDNER%1\r\n").arg(folder).toLatin1());
            for (int file = 0; file < 50; ++file)
                catalogue.write(QStringLiteral("\001datei%1.txt\r\n").arg(file).toLatin1());
        }
        catalogue.close();
        QFile ini(prog + "/CDArchiv.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[CDNames]\r\nCDName1=Testdisk\r\n[CDArchives]\r\nCDArchive1=" + prog +
                   "/disc.qmv\r\n[Sounds]\r\nEnabled=1\r\n")
                      .toUtf8());
        ini.close();

        m_window = child(m_env);
        m_window->setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment env = m_env;
        env.insert("QT_QPA_PLATFORM", "xcb");
        m_window->setProcessEnvironment(env);
        m_window->start(prog + "/korvanex", {});
        ASSERT_TRUE(m_window->waitForStarted());
        QElapsedTimer t;
        t.start();
        while (m_windowId.isEmpty() && t.elapsed() < 20000) {
            m_windowId =
                xdo({"search", "--onlyvisible", "--name", "^Korvanex$"}).split('\n').first();
            if (m_windowId.isEmpty())
                QThread::msleep(100);
        }
        ASSERT_FALSE(m_windowId.isEmpty()) << "the search window did not show";
        QThread::msleep(500);
    }

    QString xdo(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start("xdotool", args);
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // The window's geometry, by name: X, Y, WIDTH, HEIGHT.
    int geometry(const char* name) {
        const QString key = QLatin1String(name) + '=';
        for (const QString& line : xdo({"getwindowgeometry", "--shell", m_windowId}).split('\n')) {
            if (line.startsWith(key))
                return line.mid(key.size()).toInt();
        }
        return -1;
    }

    int windowHeight() { return geometry("HEIGHT"); }

    bool waitForHeight(int height, int timeoutMs = 10000) {
        QElapsedTimer t;
        t.start();
        while (windowHeight() != height) {
            if (t.elapsed() > timeoutMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Clicks at a point of the window's client area, below its 18-pixel menu bar.
    void click(int x, int y, int count = 1) {
        x += geometry("X");
        y += geometry("Y") + 18;
        xdo({"mousemove", QString::number(x), QString::number(y), "click", "--repeat",
             QString::number(count), "--delay", "80", "1"});
    }

    // Reads the recording on from where the last call stopped until `done(sounded, silent)`
    // holds, or three seconds went by: `sounded` counts the samples since the first sound of
    // this call (0 before it), `silent` the quiet samples at the end.
    void listen(const std::function<bool(std::size_t sounded, std::size_t silent)>& done) {
        QFile file(m_recording);
        QElapsedTimer t;
        t.start();
        std::size_t sounded = 0;
        std::size_t silent = 0;
        while (t.elapsed() < 3000) {
            QThread::msleep(20);
            if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
                continue;
            file.seek(m_readOffset);
            const QByteArray bytes = file.read(file.size() - m_readOffset);
            const qsizetype whole = bytes.size() - bytes.size() % 2;
            m_readOffset += whole;
            for (qsizetype i = 0; i < whole; i += 2) {
                const bool loud =
                    std::abs(int(qFromLittleEndian<qint16>(bytes.constData() + i))) > 100;
                sounded += sounded > 0 || loud;
                silent = loud ? 0 : silent + 1;
            }
            if (done(sounded, silent))
                return;
        }
    }

    // Until the clip that the last action started has ended: sound, then 100 ms of silence.
    void waitForQuiet() {
        listen([](std::size_t sounded, std::size_t silent) {
            return sounded > 0 && silent >= std::size_t(kRate / 10);
        });
    }

    // Clicks the collapse button (over the animation picture) until the area closes: the
    // button shows only when the search has ended.
    void collapse() {
        bool closed = false;
        for (int attempt = 0; attempt < 10 && !closed; ++attempt) {
            click(397, 169);
            closed = waitForHeight(kClosedHeight, 300);
        }
        ASSERT_TRUE(closed) << "the collapse did not close the area";
    }

    // A search and its collapse, as a user runs them: each once the clips have ended, or, with
    // `cutEndClip`, the collapse a quarter second into the sound of the search's end.
    void searchAndCollapse(bool firstTime, bool cutEndClip) {
        if (firstTime) {
            click(205, 65);  // the pattern box
            xdo({"type", "--delay", "20", "*.txt"});
        }
        xdo({"key", "Return"});
        ASSERT_TRUE(waitForHeight(kOpenHeight)) << "the search did not open the result area";
        if (cutEndClip)
            listen([](std::size_t sounded, std::size_t) { return sounded >= kRate / 4; });
        else
            waitForQuiet();
        collapse();
        waitForQuiet();
    }

    QTemporaryDir m_dir{QDir::tempPath() + "/korvanex-sound-XXXXXX"};
    QProcessEnvironment m_env;
    std::unique_ptr<QProcess> m_xvfb, m_server, m_recorder, m_window;
    QString m_recording;
    qint64 m_readOffset = 0;
    QString m_windowId;
};

// Every play in `plays` (sorted) belongs to a cycle: the opening clip of a search when it
// sounded at all (cut off by the end of the search), the end-of-search clip, the collapse clip.
std::vector<std::vector<Play>> cyclesOf(const std::vector<Play>& plays) {
    std::vector<std::vector<Play>> cycles;
    std::vector<Play> opening;
    for (const Play& play : plays) {
        if (play.clip == kStop) {
            cycles.push_back(opening);
            opening.clear();
            cycles.back().push_back(play);
        } else if (!play.whole() || cycles.empty()) {
            opening.push_back(play);
        } else {
            cycles.back().push_back(play);
        }
    }
    return cycles;
}

std::string describe(const std::vector<std::vector<Play>>& cycles) {
    std::string figures = "seconds of sound per cycle:";
    std::string plays = "plays:";
    auto ms = [](std::size_t samples) { return std::to_string(samples * 1000 / kRate); };
    for (const auto& cycle : cycles) {
        std::size_t played = 0;
        for (std::size_t i = 0; i < cycle.size(); ++i) {
            const Play& play = cycle[i];
            played += play.played;
            plays += std::string(" ") + kClipNames[play.clip];
            if (play.whole())
                plays += " whole";
            else if (i + 1 < cycle.size() && cycle[i + 1].onset >= play.end())
                plays += " cut at " + ms(play.played) + " ms, next after " +
                         ms(cycle[i + 1].onset - play.end()) + " ms";
            else
                plays += " cut at " + ms(play.played) + " ms";
            plays += i + 1 < cycle.size() ? "," : ";";
        }
        char text[16];
        std::snprintf(text, sizeof text, " %.2f", double(played) / kRate);
        figures += text;
    }
    return figures + "\n" + plays;
}

TEST_F(SoundEndToEndTest, EveryCycleSoundsWholeAndCutsCleanly) {
    if (!haveTools({"pulseaudio", "parec", "pactl"}))
        GTEST_SKIP() << "pulseaudio and pulseaudio-utils are needed";
    constexpr int kCycles = 20;
    startServer();
    ASSERT_FALSE(HasFatalFailure());
    startRecorder();
    startWindow();
    ASSERT_FALSE(HasFatalFailure());
    // Every fourth collapse cuts the end-of-search clip off; the next cycle must play it
    // from its start again.
    auto cutCycle = [](std::size_t cycle) { return cycle % 4 == 2; };
    for (int cycle = 0; cycle < kCycles && !HasFatalFailure(); ++cycle)
        searchAndCollapse(cycle == 0, cutCycle(cycle));
    click(397, 169, 2);  // the About box, by a double click on the animation picture
    waitForQuiet();
    const Samples recording = stopRecorder();
    m_window->terminate();
    m_window->waitForFinished(5000);
    const QByteArray log = m_window->readAllStandardError();
    EXPECT_FALSE(log.contains("AddressSanitizer")) << log.toStdString();
    ASSERT_GT(recording.size(), std::size_t(kRate));

    const Samples clips[] = {clipSamples(kOpen), clipSamples(kStop), clipSamples(kAbout)};
    for (const auto& c : clips)
        ASSERT_FALSE(c.empty());
    std::vector<Play> plays = findPlays(recording, clips[kOpen], kOpen);
    const std::vector<Play> stops = findPlays(recording, clips[kStop], kStop);
    plays.insert(plays.end(), stops.begin(), stops.end());
    std::sort(plays.begin(), plays.end(),
              [](const Play& a, const Play& b) { return a.onset < b.onset; });
    const auto cycles = cyclesOf(plays);
    const std::string report = describe(cycles);
    std::printf("%s\n", report.c_str());

    // Each cycle: the end-of-search clip whole (unless the collapse cut it off), then the
    // collapse clip whole; a clip cut off gives way to the next at once.
    ASSERT_EQ(cycles.size(), std::size_t(kCycles)) << report;
    int cutStops = 0;
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i + 1));
        const auto& cycle = cycles[i];
        const auto stop =
            std::find_if(cycle.begin(), cycle.end(), [](const Play& p) { return p.clip == kStop; });
        ASSERT_NE(stop, cycle.end());
        EXPECT_LE(stop - cycle.begin(), 1) << "more than one opening clip";
        if (stop != cycle.begin()) {
            EXPECT_LE(stop->onset, (stop - 1)->end() + kRate / 5) << "a long gap after the cut";
        }
        ASSERT_EQ(cycle.end() - stop, 2) << "no collapse clip";
        const Play& open = *(stop + 1);
        EXPECT_TRUE(open.whole());
        EXPECT_GE(open.onset, stop->end()) << "two clips at once";
        if (!cutCycle(i)) {
            EXPECT_TRUE(stop->whole())
                << "sndSTOP played " << stop->played << " of " << stop->length;
        } else if (!stop->whole()) {
            ++cutStops;
            EXPECT_LE(open.onset, stop->end() + kRate / 5) << "a long gap after the cut";
        }
    }
    EXPECT_GE(cutStops, 3) << "the collapse hardly ever cut the end-of-search clip off";

    // Nothing sounds outside the plays found: no jump back into a clip, no buzz, no two clips
    // at once. The About clip (resampled by the server) sounds after the last cycle, as long
    // as the clip itself does.
    const std::vector<bool> sounding = soundingFrames(recording);
    std::vector<bool> explained(sounding.size(), false);
    for (const Play& play : plays) {
        for (std::size_t f = play.onset / kFrame;
             f <= play.end() / kFrame + 1 && f < explained.size(); ++f)
            explained[f] = true;
    }
    std::size_t aboutStart = plays.empty() ? 0 : plays.back().end() / kFrame + 2;
    while (aboutStart < sounding.size() && !sounding[aboutStart])
        ++aboutStart;
    std::size_t aboutEnd = aboutStart;
    while (aboutEnd < sounding.size() && sounding[aboutEnd])
        ++aboutEnd;
    const std::vector<bool> aboutClip = soundingFrames(clips[kAbout]);
    const auto aboutFrames = std::size_t(std::count(aboutClip.begin(), aboutClip.end(), true));
    EXPECT_GE(aboutEnd - aboutStart + 2, aboutFrames)
        << "sndABOUT sounded " << (aboutEnd - aboutStart) * 10 << " ms";
    for (std::size_t f = aboutStart; f < aboutEnd; ++f)
        explained[f] = true;
    std::string stray;
    for (std::size_t f = 0; f < sounding.size(); ++f) {
        if (sounding[f] && !explained[f])
            stray += std::to_string(f * 10) + " ms, ";
    }
    EXPECT_EQ(stray, "") << "sound outside every play";
}

// No server at all: the window goes on reacting at once, and each warning comes once.
TEST_F(SoundEndToEndTest, WithoutAServerStaysSilentAndWarnsOnce) {
    m_env.insert("PULSE_SERVER", "unix:" + m_dir.path() + "/run/no-server-here");
    startWindow();
    ASSERT_FALSE(HasFatalFailure());
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle + 1));
        if (cycle == 0) {
            click(205, 65);
            xdo({"type", "--delay", "20", "*.txt"});
        }
        xdo({"key", "Return"});
        ASSERT_TRUE(waitForHeight(kOpenHeight, 3000));
        // The collapse button shows when the search has ended.
        bool closed = false;
        for (int attempt = 0; attempt < 6 && !closed; ++attempt) {
            click(397, 169);
            closed = waitForHeight(kClosedHeight, 500);
        }
        ASSERT_TRUE(closed);
    }
    m_window->terminate();
    m_window->waitForFinished(5000);
    const QStringList lines =
        QString::fromLocal8Bit(m_window->readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.count("No audio output; dialog sounds stay silent"), 1)
        << lines.join('\n').toStdString();
    for (const QString& line : lines)
        EXPECT_EQ(lines.count(line), 1) << line.toStdString();
}

}  // namespace
}  // namespace korvanex::testing
