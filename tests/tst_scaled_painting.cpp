// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers

// What a picture box shows on a screen of more than one device pixel to the pixel: the parts of
// the pictures painted into it, from their renditions at twice the resolution where they have
// them, and its canvas as painted wherever the box cannot know what that holds. The suite runs
// at the scale factor that ctest gives it (1 and 2) and reads the ratio from the screen.

#include "runtime/control_array.h"
#include "runtime/form.h"
#include "runtime/picture.h"
#include "runtime/picture_box.h"

#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

using formrt::Omitted;

Q_DECLARE_METATYPE(std::function<void(formrt::PictureBox &)>)

namespace {

// A form with one picture box of 50 × 50 pixels, its drawing area 46 × 46 from (2, 2).
struct OneBoxForm : formrt::Form
{
    OneBoxForm() : Boxes(*this, QStringLiteral("Boxes"))
    {
        SetClientSize(1500, 1500);
        Boxes.design(0).Move(150, 150, 750, 750);
    }

    formrt::ControlArray<formrt::PictureBox> Boxes;
};

constexpr QPoint DrawingArea(2, 2);

// Pictures whose every pixel tells its position and where it comes from: red = x, green = y,
// and blue 7 for the picture, 200 for its double rendition (at twice the position).
QImage positions(int width, int height, int blue, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, blue));
    }
    return image;
}

const QImage SingleImage = positions(100, 80, 7);
const QImage DoubleImage = positions(200, 160, 200);

// A picture with the double rendition, counting how often it is made.
formrt::Picture withDouble(int *made, QImage rendition = DoubleImage)
{
    return formrt::Picture(SingleImage, [made, rendition] {
        ++*made;
        return rendition;
    });
}

// Where something shows on the screen, as painted there.
enum class From { Single, Double, Nothing };

} // namespace

Q_DECLARE_METATYPE(From)

class tst_ScaledPainting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { form = std::make_unique<OneBoxForm>(); }
    void cleanup() { form.reset(); }

    void paintingsShowAtTheScreensResolution_data();
    void paintingsShowAtTheScreensResolution();
    void renditionIsMadeOnceAndOnlyForAScreenThatNeedsIt();
    void hintShowsAtTheScreensResolution();

private:
    std::unique_ptr<OneBoxForm> form;
};

void tst_ScaledPainting::paintingsShowAtTheScreensResolution_data()
{
    using Paint = std::function<void(formrt::PictureBox &)>;
    QTest::addColumn<Paint>("paint");
    // A pixel of the drawing area and the pixel of the picture it shows, or none.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("shows");
    QTest::addColumn<From>("onAScaledScreen");

    static int made = 0;
    const formrt::Picture picture = withDouble(&made);
    const auto whole = [picture](formrt::PictureBox &box) {
        box.PaintPicture(picture, 0, 0, Omitted, Omitted, 150, 300, 750, 750);
    };
    QTest::newRow("a painting over the whole drawing area")
        << Paint(whole) << QPoint(0, 0) << QPoint(10, 20) << From::Double;
    QTest::newRow("its last pixel")
        << Paint(whole) << QPoint(45, 45) << QPoint(55, 65) << From::Double;
    const auto inPart = [whole, picture](formrt::PictureBox &box) {
        whole(box);
        box.PaintPicture(picture, 150, 150, Omitted, Omitted, 750, 600, 150, 150);
    };
    QTest::newRow("a part painted over it")
        << Paint(inPart) << QPoint(10, 10) << QPoint(50, 40) << From::Double;
    QTest::newRow("beside the part")
        << Paint(inPart) << QPoint(9, 10) << QPoint(19, 30) << From::Double;
    QTest::newRow("a part alone, and nothing beside it") << Paint(
        [picture](formrt::PictureBox &box) {
            box.PaintPicture(picture, 150, 150, Omitted, Omitted, 750, 600, 150, 150);
        }) << QPoint(9, 10) << QPoint() << From::Nothing;
    QTest::newRow("a picture with no double rendition") << Paint([](formrt::PictureBox &box) {
        box.PaintPicture(formrt::Picture(SingleImage), 0, 0, Omitted, Omitted, 150, 300);
    }) << QPoint(3, 4) << QPoint(13, 24) << From::Single;
    QTest::newRow("a double rendition of the wrong size") << Paint([](formrt::PictureBox &box) {
        static int wrong = 0;
        box.PaintPicture(
            withDouble(&wrong, positions(200, 161, 200)), 0, 0, Omitted, Omitted, 150, 300);
    }) << QPoint(3, 4) << QPoint(13, 24) << From::Single;
    // A picture with an alpha channel leaves a canvas that only the canvas itself shows right.
    const auto translucent = [whole](formrt::PictureBox &box) {
        whole(box);
        box.PaintPicture(formrt::Picture(positions(100, 80, 7, QImage::Format_ARGB32)), 150, 150,
            Omitted, Omitted, 750, 600, 150, 150);
    };
    QTest::newRow("a part with an alpha channel over it")
        << Paint(translucent) << QPoint(10, 10) << QPoint(50, 40) << From::Single;
    QTest::newRow("beside a part with an alpha channel")
        << Paint(translucent) << QPoint(0, 0) << QPoint(10, 20) << From::Single;
    QTest::newRow("a painting over the whole area after one with an alpha channel") << Paint(
        [translucent, whole](formrt::PictureBox &box) {
            translucent(box);
            whole(box);
        }) << QPoint(10, 10) << QPoint(20, 30) << From::Double;
    QTest::newRow("a part after Cls") << Paint([translucent, picture](formrt::PictureBox &box) {
        translucent(box);
        box.Cls();
        box.PaintPicture(picture, 150, 150, Omitted, Omitted, 750, 600, 150, 150);
    }) << QPoint(10, 10) << QPoint(50, 40)
                                      << From::Double;
    QTest::newRow("a part beyond more parts than are kept") << Paint(
        [whole, picture](formrt::PictureBox &box) {
            whole(box);
            for (int i = 0; i < 10; ++i)
                box.PaintPicture(picture, 150, 150, Omitted, Omitted, 750, 600, 150, 150);
        }) << QPoint(10, 10) << QPoint(50, 40) << From::Single;
}

// Each pixel of the drawing area is ratio × ratio device pixels: the picture's pixel, enlarged,
// or at a ratio of 2 those of its double rendition, one for one.
void tst_ScaledPainting::paintingsShowAtTheScreensResolution()
{
    QFETCH(std::function<void(formrt::PictureBox &)>, paint);
    QFETCH(QPoint, at);
    QFETCH(QPoint, shows);
    QFETCH(From, onAScaledScreen);

    formrt::PictureBox &box = form->Boxes(0);
    paint(box);
    form->Show();
    const QPixmap grabbed = box.widget()->grab();
    const int ratio = int(grabbed.devicePixelRatio());
    QVERIFY2(ratio == 1 || ratio == 2, "the suite runs at a scale factor of 1 or 2");
    const QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const From from =
        ratio == 1 && onAScaledScreen == From::Double ? From::Single : onAScaledScreen;
    for (const QPoint &within : { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1) }) {
        const QPoint device = (DrawingArea + at) * ratio + within * (ratio - 1);
        QRgb expected = box.widget()->palette().color(QPalette::Button).rgb();
        if (from == From::Single)
            expected = SingleImage.pixel(shows);
        else if (from == From::Double)
            expected = DoubleImage.pixel(shows * 2 + within);
        QCOMPARE(image.pixel(device), expected);
    }
}

// The double rendition is made by the first painting on a screen of more device pixels than
// pixels, once for every copy of the picture, whether the box shows the picture as its Picture
// or painted; at one device pixel to the pixel, never.
void tst_ScaledPainting::renditionIsMadeOnceAndOnlyForAScreenThatNeedsIt()
{
    int made = 0;
    const formrt::Picture picture = withDouble(&made);
    formrt::PictureBox &box = form->Boxes(0);
    box.SetPicture(picture);
    box.PaintPicture(picture, 0, 0, Omitted, Omitted, 150, 300, 750, 750);
    QCOMPARE(made, 0);
    form->Show();
    const int ratio = int(box.widget()->grab().devicePixelRatio());
    box.widget()->grab();
    form->Boxes(0).PaintPicture(formrt::Picture(picture), 0, 0);
    box.widget()->grab();
    QCOMPARE(made, ratio > 1 ? 1 : 0);
}

// A hint in an empty box is blended from the rendition too, at 30 % over the box's colour:
// at a ratio of 2 each device pixel from the rendition's pixel there.
void tst_ScaledPainting::hintShowsAtTheScreensResolution()
{
    int made = 0;
    const formrt::Picture picture = withDouble(&made);
    form->setHints([&picture](const formrt::PictureBox &) {
        return std::optional<formrt::PicturePart>({ picture, 150, 300, 750, 750 });
    });
    form->setHintsShown(true);
    formrt::PictureBox &box = form->Boxes(0);
    form->Show();
    const QPixmap grabbed = box.widget()->grab();
    const int ratio = int(grabbed.devicePixelRatio());
    const QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb colour = box.widget()->palette().color(QPalette::Button).rgb();
    const auto faint = [colour](QRgb p) {
        const auto mix = [](int a, int b) {
            const int tenths = 3 * a + 7 * b;
            const int whole = tenths / 10;
            return whole + (tenths % 10 > 5 || (tenths % 10 == 5 && whole % 2 == 1) ? 1 : 0);
        };
        return qRgb(mix(qRed(p), qRed(colour)), mix(qGreen(p), qGreen(colour)),
            mix(qBlue(p), qBlue(colour)));
    };
    // The part's pixel (3, 4) of the picture at (10, 20), and its four device pixels.
    const QPoint at(3, 4);
    for (const QPoint &within : { QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1) }) {
        const QPoint device = (DrawingArea + at) * ratio + within * (ratio - 1);
        const QRgb expected = ratio == 1
            ? faint(SingleImage.pixel(QPoint(10, 20) + at))
            : faint(DoubleImage.pixel((QPoint(10, 20) + at) * 2 + within));
        QCOMPARE(image.pixel(device), expected);
    }
    QCOMPARE(made, ratio > 1 ? 1 : 0);
}

QTEST_MAIN(tst_ScaledPainting)
#include "tst_scaled_painting.moc"
