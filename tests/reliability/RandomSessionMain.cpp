// A long random session against the real window and media device, ended by
// EXIT, then the program's own shutdown; prints the seed, the steps run, the
// invariant failures and whether anything still sounded after EXIT.
//
//   random_session [--seed S] [--steps N]

#include <QByteArray>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "BadInputCorpus.h"
#include "CaptureSink.h"
#include "CommandLine.h"
#include "GoodMedia.h"
#include "PlayerState.h"
#include "RandomSession.h"
#include "TempFolder.h"
#include "toolkit/TApplication.h"

namespace zorvel::reliability {
namespace {

SessionFiles MakeFiles(const std::filesystem::path& folder) {
    SessionFiles files;
    const auto good = GenerateGoodFiles(folder / "good", 3);
    for (const auto& file : good) {
        files.good.push_back(std::filesystem::absolute(file.path).string());
    }
    std::filesystem::create_directories(folder / "bad");
    for (const auto& input : BuildBadInputCorpus(folder / "bad", good)) {
        // The dialog hands over full paths only.
        if (input.workingDirectory.empty() && !input.name.empty()) {
            files.bad.push_back(input.name);
        }
    }
    return files;
}

}  // namespace
}  // namespace zorvel::reliability

int main(int argc, char** argv) {
    using namespace zorvel;
    std::uint64_t seed = static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count() % 1000000);
    int steps = 2000;
    reliability::CommandLine("random_session [--seed S] [--steps N]")
        .Add("--seed", seed)
        .Add("--steps", steps)
        .Parse(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    testing::TempFolder folder("zorvel-random-session");
    auto files = reliability::MakeFiles(folder.Path());
    testing::CaptureSink sink;

    TApplication application(argc, argv);
    auto* form = application.CreateForm<TForm1>(sink.Factory());
    // The session drives both timers' ticks itself, so a seed repeats it.
    form->Timer1->SetEnabled(false);
    form->Timer2->SetEnabled(false);
    reliability::RandomSession session(*form, sink, std::move(files), seed);
    QTimer::singleShot(0, [&] { session.Run(steps); });
    application.Run();
    application.DestroyMainForm();
    ReleaseBannerText();

    const auto framesAtExit = sink.Frames();
    session.PrintTally();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("random session: seed %llu, %d steps run, %d invariant failures\n",
                static_cast<unsigned long long>(seed), session.StepsRun(), session.Failures());
    std::printf("after EXIT: %zu frames heard, %d audio outputs alive\n",
                sink.Frames() - framesAtExit, sink.LiveSinks());
    return 0;
}
