// The soak: the real window plays one file in a loop (PLAY again whenever it
// has stopped at its end) with both timers running, so the banner scrolls and
// the bar follows, and records the resident memory at a fixed interval.
//
//   soak_session [--minutes M] [--sample-seconds S] [--csv PATH]
//                [--kind wav|mp3|avi] [--media-seconds L] [--reopen-every N]
//
// The CSV has: elapsed_s, rss_kib, plays, opens, position_ms.

#include <QByteArray>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "CaptureSink.h"
#include "CommandLine.h"
#include "ModalAnswerer.h"
#include "PlayerState.h"
#include "TempFolder.h"
#include "TestMedia.h"
#include "Unit1.h"
#include "toolkit/TApplication.h"

namespace zorvel::reliability {
namespace {

struct SoakOptions {
    double minutes = 60;
    int sampleSeconds = 60;
    std::string csv = "soak.csv";
    std::string kind = "mp3";
    int mediaSeconds = 30;
    int reopenEvery = 0;  // 0: open once, then only PLAY again
};

SoakOptions Parse(int argc, char** argv) {
    SoakOptions options;
    CommandLine(
        "soak_session [--minutes M] [--sample-seconds S] [--csv PATH] "
        "[--kind wav|mp3|avi] [--media-seconds L] [--reopen-every N]")
        .Add("--minutes", options.minutes)
        .Add("--sample-seconds", options.sampleSeconds, 1)
        .Add("--csv", options.csv)
        .Add("--kind", options.kind)
        .Add("--media-seconds", options.mediaSeconds, 1)
        .Add("--reopen-every", options.reopenEvery, 0)
        .Parse(argc, argv);
    return options;
}

long ResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

testing::MediaKind KindOf(const std::string& name) {
    if (name == "wav") {
        return testing::MediaKind::Wav;
    }
    if (name == "avi") {
        return testing::MediaKind::AviMpeg4;
    }
    return testing::MediaKind::CbrMp3;
}

class Soak {
public:
    Soak(TForm1& form, SoakOptions options, std::string file)
        : form_(form), options_(std::move(options)), file_(std::move(file)), csv_(options_.csv) {
        csv_ << "elapsed_s,rss_kib,plays,opens,position_ms\n";
    }

    void Start() {
        started_ = std::chrono::steady_clock::now();
        Open();
        Play();
        Sample();
        QObject::connect(&loop_, &QTimer::timeout, [this] { KeepPlaying(); });
        loop_.start(250);
        QObject::connect(&sample_, &QTimer::timeout, [this] { Sample(); });
        sample_.start(options_.sampleSeconds * 1000);
    }

private:
    double ElapsedSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }

    void Open() {
        answerer_.AnswerNextDialog(file_);
        QTest::mouseClick(form_.SpeedButton4, Qt::LeftButton);
        ++opens_;
    }

    void Play() {
        QTest::mouseClick(form_.SpeedButton1, Qt::LeftButton);
        ++plays_;
    }

    void KeepPlaying() {
        if (ElapsedSeconds() >= options_.minutes * 60) {
            Finish();
            return;
        }
        if (form_.mp->Mode() != MediaMode::Playing) {
            if (options_.reopenEvery > 0 && plays_ % options_.reopenEvery == 0) {
                Open();
            }
            Play();
        }
        for (const auto& box : answerer_.TakeBoxes()) {
            std::printf("error box during the soak: %s\n", box.c_str());
            ++boxes_;
        }
    }

    void Sample() {
        const long rss = ResidentKib();
        if (first_ < 0) {
            first_ = rss;
        }
        last_ = rss;
        peak_ = std::max(peak_, rss);
        csv_ << static_cast<long>(ElapsedSeconds()) << ',' << rss << ',' << plays_ << ',' << opens_
             << ',' << form_.mp->Position() << std::endl;
        std::printf("%6.0f s  %ld KiB resident, %d plays, %d opens\n", ElapsedSeconds(), rss,
                    plays_, opens_);
        std::fflush(stdout);
    }

    void Finish() {
        loop_.stop();
        sample_.stop();
        Sample();
        std::printf(
            "soak: %.1f min, resident %ld KiB at start, %ld KiB at end, peak %ld KiB; "
            "%d plays, %d opens, %d error boxes\n",
            ElapsedSeconds() / 60, first_, last_, peak_, plays_, opens_, boxes_);
        std::fflush(stdout);
        QTest::mouseClick(form_.SpeedButton5, Qt::LeftButton);
    }

    TForm1& form_;
    SoakOptions options_;
    std::string file_;
    std::ofstream csv_;
    ModalAnswerer answerer_;
    QTimer loop_;
    QTimer sample_;
    std::chrono::steady_clock::time_point started_;
    int plays_ = 0;
    int opens_ = 0;
    int boxes_ = 0;
    long first_ = -1;
    long last_ = -1;
    long peak_ = -1;
};

}  // namespace
}  // namespace zorvel::reliability

int main(int argc, char** argv) {
    using namespace zorvel;
    const auto options = reliability::Parse(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    testing::TempFolder folder("zorvel-soak");
    testing::MediaRecipe recipe;
    recipe.kind = reliability::KindOf(options.kind);
    recipe.seconds = options.mediaSeconds;
    const std::string file = testing::MakeMedia(recipe, folder.Path().string());

    TApplication application(argc, argv);
    auto* form = application.CreateForm<TForm1>(testing::RealTimeSink());
    reliability::Soak soak(*form, options, file);
    QTimer::singleShot(0, [&] { soak.Start(); });
    application.Run();
    application.DestroyMainForm();
    ReleaseBannerText();
    return 0;
}
