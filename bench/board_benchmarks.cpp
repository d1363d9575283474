// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
//
// What the clear button and a whole game cost, each beside a floor: plain Qt doing the same
// kind of work in the same run, so that the ratio says what the form and its runtime add.
//
// Every measured step ends the way the player's event loop would end it before the next frame:
// the widgets let go during a handler are deleted, then the posted update requests paint what
// changed into the window's backing store. The floors end their steps the same way.
//
//   BM_Reset        a click on the clear button: Command1_Click(0) through the form's dispatch,
//                   as QPushButton::clicked runs it (ResetBoard, the empty text, the tab order),
//                   then the deletions and the repaint.
//   BM_Floor_Reset  the least work that shows what a reset shows (bench/reset_floor.h): a new
//                   deal and the repaint of the 30 tray slots, nothing made or destroyed.
//   BM_Game         30 accepted drops in a fixed shuffled order through Picture2's DragDrop,
//                   each followed by its repaint; the reset before each game is not timed.
//   BM_Floor_Game   30 pieces painted and 30 shown widgets hidden, each followed by its repaint.
//
// Each also runs with the window's updates turned off (painted:0), which leaves the repaint out
// of both the measurement and its floor.
//
// In both windows the mouse pointer rests on the clear button's place, as it does when the player
// clicks it: on an X server, Qt then asks the server where the pointer is for every widget that
// is shown or hidden, and a reset shows and hides many.
//
// After the table it prints each ratio to its floor. Three modes run without Google Benchmark:
//   --compare-reset [DIR]      three resets of the game and of the reset's floor, from the same
//                              seed, and whether the two windows then show the same pixels
//                              (DIR: both frames written there as PNG images)
//   --memory-over-resets       10,000 resets, with the resident memory after 100, 1,000, 10,000
//   --count WORK [N] [--unpainted]
//                              N runs (default 10) of reset, floor-reset, game or floor-game
//                              inside countedWork(), for valgrind --tool=callgrind
//                              --toggle-collect='*countedWork*'; one unmeasured run goes first;
//                              --unpainted turns the window's updates off.
#include "bench/reset_floor.h"
#include "runtime/conversions.h"
#include "runtime/random_numbers.h"
#include "tests/form_fixture.h"
#include "tests/window_layout.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace windowlayout;

// The k-th drop of a game goes to cell (7k + 3) mod 30: every cell once, in no simple order.
constexpr qint16 cellOfDrop(int k)
{
    return static_cast<qint16>((7 * k + 3) % Pieces);
}

// The seed of every deal here, the game's and the reset floor's.
constexpr quint64 Seed = 2026;

// The program's generator with a fixed seed that Randomize leaves alone, so that every run deals
// the same boards and callgrind counts the same instructions.
class FixedRandom : public formrt::PcgRandom
{
public:
    FixedRandom() : PcgRandom(Seed) { }
    void seed(quint64) override { }
};

// What the event loop does after a handler and before the next frame.
void finishFrame()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

// Puts the mouse pointer on the clear button's place in a shown window, makes the window the
// active one, as the player's click does, and waits until the window has seen both.
void pointAtClearButton(QWidget *window)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        std::fprintf(stderr, "board_benchmarks: the window did not become active\n");
    QCursor::setPos(window->mapToGlobal(ClearButton.center()));
    if (!QTest::qWaitFor([window] { return window->underMouse(); }, 2000))
        std::fprintf(stderr, "board_benchmarks: the window did not see the pointer come in\n");
}

long residentKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// The game's window, shown, dealt from the fixed generator.
class Game
{
public:
    explicit Game(bool painted)
    {
        formrt::setRandomSource(std::make_unique<FixedRandom>());
        form = std::make_unique<TestForm>();
        form->Show();
        if (!QTest::qWaitForWindowExposed(form->window()))
            std::fprintf(stderr, "board_benchmarks: the form's window was not exposed\n");
        pointAtClearButton(form->window());
        // A click on the clear button gives it the focus.
        form->Command1(0).widget()->setFocus(Qt::MouseFocusReason);
        finishFrame();
        form->window()->setUpdatesEnabled(painted);
    }

    ~Game()
    {
        form.reset();
        formrt::setRandomSource(nullptr);
    }

    void reset()
    {
        form->Command1.raiseClick(0);
        finishFrame();
    }

    // Finds, for the current deal, the tray slot that holds each piece.
    void findSlots()
    {
        for (qint16 j = 0; j < Pieces; ++j)
            slotOfPiece[static_cast<size_t>(formrt::Val(form->Picture3(j).Tag()))] = j;
    }

    void play()
    {
        for (int k = 0; k < Pieces; ++k) {
            const qint16 cell = cellOfDrop(k);
            form->Picture2.raiseDragDrop(
                cell, form->Picture3(slotOfPiece[static_cast<size_t>(cell)]), 0, 0);
            finishFrame();
        }
    }

    bool solved() const
    {
        for (qint16 j = 0; j < Pieces; ++j) {
            if (form->Picture3(j).Visible())
                return false;
        }
        return form->Text1(0).Text() == SuccessText;
    }

    bool dealt() const
    {
        QStringList tags = form->trayTags();
        tags.sort();
        QStringList expected = piecesInOrder();
        expected.sort();
        return tags == expected && form->Picture2.count() == Pieces
            && form->Text1(0).Text().isEmpty();
    }

    std::unique_ptr<TestForm> form;
    std::array<qint16, Pieces> slotOfPiece {};
};

// Plain Qt doing the kind of work that a game does: a shown window of the form's size and
// colour, 30 shown widgets that a game hides, and 30 canvases that the pieces of the picture are
// painted into.
class GameFloor
{
public:
    explicit GameFloor(bool painted) : picture(QStringLiteral(":/picture.jpg"))
    {
        window.setFixedSize(ClientSize);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(FormBackground));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        for (int i = 0; i < Pieces; ++i) {
            canvases[static_cast<size_t>(i)] =
                QImage(BoxSize, BoxSize, QImage::Format_ARGB32_Premultiplied);
            canvases[static_cast<size_t>(i)].fill(Qt::transparent);
            auto *widget = new QWidget(&window);
            widget->setGeometry(i < 15 ? (i / 5) * 48 : 464 + ((i - 15) / 5) * 48,
                32 + (i % 5) * 48, BoxSize, BoxSize);
            trays[static_cast<size_t>(i)] = widget;
        }
        for (int i = 1; i < Pieces; ++i)
            (new QWidget(&window))->setGeometry(windowlayout::cell(i));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "board_benchmarks: the floor's window was not exposed\n");
        pointAtClearButton(&window);
        finishFrame();
        window.setUpdatesEnabled(painted);
    }

    void paintPiece(int piece)
    {
        QPainter painter(&canvases[static_cast<size_t>(piece)]);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), picture,
            QRect((piece / Rows) * BoxSize, (piece % Rows) * BoxSize, BoxSize, BoxSize));
    }

    void showTrays()
    {
        for (QWidget *tray : trays)
            tray->show();
        finishFrame();
    }

    void play()
    {
        for (int k = 0; k < Pieces; ++k) {
            const int piece = cellOfDrop(k);
            paintPiece(piece);
            trays[static_cast<size_t>(piece)]->hide();
            finishFrame();
        }
    }

    QWidget window;
    QImage picture;
    std::array<QImage, Pieces> canvases;
    std::array<QWidget *, Pieces> trays {};
};

// The reset's floor, shown as the game's window is.
class ResetFloor
{
public:
    explicit ResetFloor(bool painted)
    {
        if (!QTest::qWaitForWindowExposed(&floor.window()))
            std::fprintf(stderr, "board_benchmarks: the reset floor's window was not exposed\n");
        pointAtClearButton(&floor.window());
        finishFrame();
        floor.window().setUpdatesEnabled(painted);
    }

    void reset()
    {
        floor.reset();
        finishFrame();
    }

    bench::ResetFloor floor { Seed };
};

// Each benchmark runs painted (the posted repaint included, painted:1) and unpainted (the window's
// updates turned off, painted:0), so that the handler's own work can be told from the frame.
void BM_Reset(benchmark::State &state)
{
    Game game(state.range(0) != 0);
    for (auto _ : state)
        game.reset();
    if (!game.dealt())
        state.SkipWithError("the reset left no fresh deal");
}

void BM_Floor_Reset(benchmark::State &state)
{
    ResetFloor floor(state.range(0) != 0);
    for (auto _ : state)
        floor.reset();
}

void BM_Game(benchmark::State &state)
{
    Game game(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        game.reset();
        game.findSlots();
        state.ResumeTiming();
        game.play();
    }
    if (!game.solved())
        state.SkipWithError("the 30 drops did not solve the puzzle");
}

void BM_Floor_Game(benchmark::State &state)
{
    GameFloor floor(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        floor.showTrays();
        state.ResumeTiming();
        floor.play();
    }
}

BENCHMARK(BM_Reset)->ArgName("painted")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_Reset)->ArgName("painted")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Game)->ArgName("painted")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_Game)->ArgName("painted")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Whether a run ended in an error: Google Benchmark 1.8 folded the flag into the reason a run
// was skipped.
template <class Run> bool failed(const Run &run)
{
    if constexpr (requires { run.skipped; })
        return static_cast<int>(run.skipped) != 0;
    else
        return run.error_occurred;
}

// The console table, then each benchmark's time as a ratio to its floor's (BM_X to BM_Floor_X
// with the same arguments), taken from the medians when the run was repeated.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (failed(run))
                continue;
            const std::string name = run.run_name.function_name
                + (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    m_medians[name] = run.GetAdjustedRealTime();
            } else {
                m_singles[name] = run.GetAdjustedRealTime();
            }
            if (std::find(m_order.begin(), m_order.end(), name) == m_order.end())
                m_order.push_back(name);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const std::string &name : m_order) {
            const std::string prefix = "BM_";
            if (name.rfind("BM_Floor_", 0) == 0 || name.rfind(prefix, 0) != 0)
                continue;
            const std::string floor = "BM_Floor_" + name.substr(prefix.size());
            const double measured = time(name);
            const double base = time(floor);
            if (measured <= 0 || base <= 0)
                continue;
            std::printf("ratio %-18s / %-24s = %5.2f  (%8.1f us / %8.1f us)\n", name.c_str(),
                floor.c_str(), measured / base, measured, base);
        }
        std::fflush(stdout);
    }

private:
    double time(const std::string &name) const
    {
        if (const auto found = m_medians.find(name); found != m_medians.end())
            return found->second;
        if (const auto found = m_singles.find(name); found != m_singles.end())
            return found->second;
        return -1;
    }

    std::map<std::string, double> m_medians;
    std::map<std::string, double> m_singles;
    std::vector<std::string> m_order;
};

// 10,000 painted resets in one form, with the resident memory before and after 100, 1,000 and
// 10,000 of them.
int memoryOverResets()
{
    Game game(true);
    std::printf("resets %6d  VmRSS %8.2f MiB\n", 0, static_cast<double>(residentKib()) / 1024.0);
    for (int n = 1; n <= 10000; ++n) {
        game.reset();
        if (n == 100 || n == 1000 || n == 10000) {
            std::printf(
                "resets %6d  VmRSS %8.2f MiB\n", n, static_cast<double>(residentKib()) / 1024.0);
        }
    }
    std::fflush(stdout);
    return game.dealt() ? 0 : 1;
}

// What the window shows on the screen, as the platform has it.
QImage shownFrame(QWidget &window)
{
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Three resets of the game and of the reset's floor, one window after the other, and whether
// they then show the same pixels: "identical", or how many differ and where.
int compareReset(const QString &folder)
{
    QImage game;
    QImage floor;
    {
        Game shown(true);
        for (int n = 0; n < 3; ++n)
            shown.reset();
        game = shownFrame(*shown.form->window());
    }
    {
        ResetFloor shown(true);
        for (int n = 0; n < 3; ++n)
            shown.reset();
        floor = shownFrame(shown.floor.window());
    }
    if (!folder.isEmpty()) {
        game.save(folder + QStringLiteral("/reset-game.png"));
        floor.save(folder + QStringLiteral("/reset-floor.png"));
    }
    if (game.size() != floor.size()) {
        std::printf("reset frames of different sizes\n");
        return 1;
    }
    int differing = 0;
    QRect where;
    for (int y = 0; y < game.height(); ++y) {
        for (int x = 0; x < game.width(); ++x) {
            if (game.pixel(x, y) != floor.pixel(x, y)) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
        }
    }
    if (differing == 0) {
        std::printf("reset frames identical\n");
        return 0;
    }
    std::printf("reset frames differ in %d pixels, within %d,%d %dx%d\n", differing, where.x(),
        where.y(), where.width(), where.height());
    return 1;
}

// The only function that callgrind counts in --count mode.
[[gnu::noinline]] void countedWork(const std::function<void()> &work)
{
    work();
}

// Runs one piece of work once unmeasured, so that what happens once per process is not counted,
// then the given number of times inside countedWork. What has to happen between two runs (the
// reset before a game, the trays shown again) happens outside it.
int count(const std::string &name, int times, bool painted)
{
    std::unique_ptr<Game> game;
    std::unique_ptr<ResetFloor> resetFloor;
    std::unique_ptr<GameFloor> floor;
    std::function<void()> prepare = [] {};
    std::function<void()> work;
    if (name == "reset") {
        game = std::make_unique<Game>(painted);
        work = [&] { game->reset(); };
    } else if (name == "game") {
        game = std::make_unique<Game>(painted);
        prepare = [&] {
            game->reset();
            game->findSlots();
        };
        work = [&] { game->play(); };
    } else if (name == "floor-reset") {
        resetFloor = std::make_unique<ResetFloor>(painted);
        work = [&] { resetFloor->reset(); };
    } else if (name == "floor-game") {
        floor = std::make_unique<GameFloor>(painted);
        prepare = [&] { floor->showTrays(); };
        work = [&] { floor->play(); };
    } else {
        std::fprintf(stderr,
            "board_benchmarks: --count takes reset, floor-reset, game or "
            "floor-game\n");
        return 2;
    }
    prepare();
    work();
    for (int n = 0; n < times; ++n) {
        prepare();
        countedWork(work);
    }
    if (name == "game" && !game->solved())
        return 1;
    std::printf(
        "counted %d %s runs of %s\n", times, painted ? "painted" : "unpainted", name.c_str());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (QAccessible::isActive()) {
        std::fprintf(stderr,
            "board_benchmarks: a screen reader listens, and its cost would count; run without\n");
        return 2;
    }

    bool painted = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unpainted") == 0)
            painted = false;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-over-resets") == 0)
            return memoryOverResets();
        if (std::strcmp(argv[i], "--compare-reset") == 0) {
            return compareReset(i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString());
        }
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            const int times = i + 2 < argc && argv[i + 2][0] != '-' ? std::atoi(argv[i + 2]) : 10;
            return count(argv[i + 1], times, painted);
        }
    }

    // Colour only on a terminal, and never when --benchmark_color turns it off.
    bool colour = isatty(STDOUT_FILENO) != 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--benchmark_color=false" || argument == "--benchmark_color=no"
            || argument == "--benchmark_color=0")
            colour = false;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    RatioReporter reporter(colour);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
