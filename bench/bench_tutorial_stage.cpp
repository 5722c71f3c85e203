// A beat change of 40 nodes on the tutorial's stage at device pixel ratio 2: the diff that retargets, inserts and
// removes the nodes and starts their animation (goal: under 1 ms), and one painted frame of the 720 × 490 canvas
// in the middle of such a change (goal: under 6 ms).
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_stage.h"
#include "widget_bench_main.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace bench_tutorial_stage_detail {

using namespace Qt::StringLiterals;

// 40 nodes: panels, labels and capsules that move, recolour and, every other beat, swap four for four new ones.
pelko::TutorialNodes beatNodes(pelko::TutorialScene, int beat)
{
    pelko::TutorialNodes nodes;
    for (int i = 0; i < 40; ++i) {
        pelko::TutorialNode node;
        const bool swapped = i >= 36 && beat % 2 == 1;
        node.id = swapped ? u"new.%1"_s.arg(i) : u"node.%1"_s.arg(i);
        node.frame = QRectF(20 + (i % 8) * 86 + beat * 3, 20 + (i / 8) * 90, 80, i % 3 == 0 ? 30 : 60);
        node.shape = i % 4 == 3 ? pelko::TutorialNode::Shape::none : pelko::TutorialNode::Shape::rect;
        node.cornerRadius = i % 2 ? 30 : 10;
        node.fill = beat % 2 ? pelko::themeBrandColor() : pelko::themePanelFill();
        node.stroke = pelko::hairlineColor();
        node.strokeWidth = 1;
        if (i % 2 == 0) {
            node.text = u"Supply and demand %1"_s.arg(i);
            node.font = pelko::TextStyle{13, pelko::FontWeight::medium};
            node.textColor = pelko::primaryTextColor();
        }
        node.opacity = beat % 2 ? 1.0 : 0.8;
        nodes.append(node);
    }
    return nodes;
}

} // namespace bench_tutorial_stage_detail

static void beatChangeDiff(benchmark::State &state)
{
    pelko::TutorialStage stage;
    stage.resize(720, 490);
    stage.setSceneBuilder(bench_tutorial_stage_detail::beatNodes);
    const auto motion = pelko::TutorialMotion::forMove({}, {pelko::TutorialScene::review, 1}, false);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 10;
        stage.showStep(pelko::TutorialScene::review, step, motion);
    }
}
BENCHMARK(beatChangeDiff)->Unit(benchmark::kMicrosecond);

static void paintedFrame(benchmark::State &state)
{
    pelko::TutorialStage stage;
    stage.resize(720, 490);
    stage.setSceneBuilder(bench_tutorial_stage_detail::beatNodes);
    stage.showStep(pelko::TutorialScene::review, 0, {});
    stage.showStep(pelko::TutorialScene::review, 1,
                   pelko::TutorialMotion::forMove({}, {pelko::TutorialScene::review, 1}, false));
    QImage target(1440, 980, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    for (auto _ : state) {
        stage.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(paintedFrame)->Unit(benchmark::kMillisecond);

PELKO_WIDGET_BENCHMARK_MAIN();
