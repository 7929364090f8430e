// A customization with sixteen images downloaded from a server on 127.0.0.1, driven the way
// the download screen drives it: a poll every 100 ms and at once when the download's threads
// wake it, each step run at once. Seventeen requests (the document and sixteen images) and the
// document's check; the target is 100 ms in all, where waiting for each 100 ms poll alone
// would take 1.7 s. The counters give the target and the ratio of the mean time to it.
#include "DownloadHarness.h"
#include "ProfileServer.h"
#include "TestProfile.h"
#include "online/download/DownloadImages.h"

#include <QColor>
#include <benchmark/benchmark.h>
#include <chrono>

namespace velotrix::test {
namespace {

using namespace std::chrono_literals;

constexpr auto pollInterval = 100ms;
constexpr int requestCount = downloadImageCount + 1;
constexpr auto targetTime = 100ms;

void sixteenImageProfile(benchmark::State& state) {
    ProfileServer server;
    if (!server.listening()) {
        state.SkipWithError("the loopback server does not listen");
        return;
    }
    std::vector<ProfileImage> images;
    for (int index = 1; index <= downloadImageCount; ++index) {
        const std::string path = "/img/" + std::to_string(index) + ".png";
        images.push_back({downloadImageKey(index), path});
        server.serve(path, pngPicture(QColor::fromHsv(index * 20, 200, 200)));
    }
    server.serve("/VELOTRIX.xml", withImages(sourceText(QStringLiteral("resources/VELOTRIX.xml")),
                                             images, "127.0.0.1", server.port()));
    const QString address = QStringLiteral("http://127.0.0.1:%1/VELOTRIX.xml").arg(server.port());
    const std::string installed = sourceText(QStringLiteral("resources/minimal/VELOTRIX.xml"));

    double total = 0;
    for (auto _ : state) {
        DownloadDirectory dir(installed);
        FileInstallation installation(dir.directory());
        CustomizationDownload download(dir.directory(), installation);
        const auto start = std::chrono::steady_clock::now();
        const DownloadRun run = runDownload(download, address, pollInterval);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (download.failed() != 0 || run.requests != requestCount) {
            state.SkipWithError(download.resultMessage().toStdString().c_str());
            return;
        }
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
    }
    const double target = std::chrono::duration<double>(targetTime).count();
    state.counters["target_s"] = target;
    state.counters["ratio_to_target"] = total / static_cast<double>(state.iterations()) / target;
}

BENCHMARK(sixteenImageProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace velotrix::test

BENCHMARK_MAIN();
