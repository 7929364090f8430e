// A customization with sixteen images downloaded from a server on 127.0.0.1, driven the way
// the download screen drives it: a poll 100 ms after each request is sent and every 100 ms
// after that, each step run at once. Seventeen requests (the document and sixteen images) can
// take no less than seventeen polls, 1.7 s; the target is within 1.2 times that floor. The
// counters give the floor and the ratio of the mean time to it.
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
    const double floor = requestCount * std::chrono::duration<double>(pollInterval).count();
    state.counters["floor_s"] = floor;
    state.counters["ratio_to_floor"] = total / static_cast<double>(state.iterations()) / floor;
}

BENCHMARK(sixteenImageProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace velotrix::test

BENCHMARK_MAIN();
