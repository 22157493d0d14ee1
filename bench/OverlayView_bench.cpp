// One frame of the overlay pill while it moves on its own (recording, processing), drawn at
// pixel densities 1 and 2. The live pill draws up to 30 such frames a second for as long as
// a recording lasts, so a frame should stay well under a millisecond at density 1.
#include "app/overlay/OverlayView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// Widgets need their application object before any benchmark runs.
const bool applicationReady = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ombrix_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return true;
}();

void frame(benchmark::State& state, OverlayPhase phase)
{
    auto model = std::make_shared<OverlayModel>(120);
    model->setPhase(phase);
    model->setShown(true);
    model->setLevel(0.6f);
    model->timerStart = QDateTime::currentDateTimeUtc();
    model->badge = QStringLiteral("개발자");
    OverlayView view(model, std::nullopt);
    const int dpr = static_cast<int>(state.range(0));
    QImage image(QSize(560, 80) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OverlayRecordingFrame(benchmark::State& state)
{
    frame(state, OverlayPhase::recording);
}
void BM_OverlayProcessingFrame(benchmark::State& state)
{
    frame(state, OverlayPhase::processing);
}

} // namespace

BENCHMARK(BM_OverlayRecordingFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayProcessingFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
