// corvanel-facegen: draws the pocket-watch face, the 24-bit bitmap the program
// carries. Run by hand; assets/face.bmp and face@2x.bmp are committed, as Qt or
// FreeType elsewhere could shade an edge differently. A test redraws both exactly.

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cstdio>
#include <string>
#include <vector>

#include "render/bmp.h"
#include "render/surface.h"
#include "tools/art_tool.h"

namespace {

using corvanel::art::OnDial;

constexpr char kTool[] = "corvanel-facegen";
constexpr char kUsage[] = "usage: corvanel-facegen [--scale 1|2] --out FILE.bmp";
constexpr char kFontDir[] = "/usr/share/fonts/truetype/liberation/";
constexpr int kSide = 320;

// The layout, in pixels of the 320 picture. The three centres are where the
// hands pivot, so they are pixels, not points: see PixelCentre.
constexpr int kDialX = 160;
constexpr int kDialY = 193;
constexpr int kSecondsY = 249;
constexpr int kUpperY = 136;

constexpr double kCaseRadius = 114.5;  // whole pixels 46..274 on the centre row
constexpr double kBezelRadius = 104.0;
constexpr double kDialRadius = 99.5;
constexpr double kDotRadius = 90.0;
constexpr double kNumeralRadius = 79.5;
constexpr double kSecondsRadius = 30.0;
constexpr double kUpperRadius = 24.0;

const QColor kBackground(75, 80, 195);
const QColor kInk(18, 16, 14);

// Art centred on pixel (x, y), the square [x, x+1) x [y, y+1), is drawn about its
// middle, so a ring around it covers each pixel pair mirrored through it alike and
// an edge scan finds it at the same distance on every side.
QPointF PixelCentre(int x, int y) { return {x + 0.5, y + 0.5}; }

const QPointF kDialCentre = PixelCentre(kDialX, kDialY);
const QPointF kSecondsCentre = PixelCentre(kDialX, kSecondsY);
const QPointF kUpperCentre = PixelCentre(kDialX, kUpperY);

QPainterPath Disc(QPointF centre, double radius) {
  QPainterPath p;
  p.addEllipse(centre, radius, radius);
  return p;
}

QPainterPath Ring(QPointF centre, double outer, double inner) {
  QPainterPath p;
  p.setFillRule(Qt::OddEvenFill);
  p.addEllipse(centre, outer, outer);
  p.addEllipse(centre, inner, inner);
  return p;
}

// A circle line of the given width as a filled ring: Qt fills paths
// symmetrically about their centre, strokes only to within a level or two.
void FillCircleLine(QPainter& p, QPointF centre, double radius, double width, const QBrush& brush) {
  p.fillPath(Ring(centre, radius + width / 2, radius - width / 2), brush);
}

// Polished gold lit from the upper left: pale where the light falls, deep
// amber where it turns away.
QLinearGradient GoldLight(QPointF from, QPointF to) {
  QLinearGradient g(from, to);
  g.setColorAt(0.00, QColor(255, 244, 190));
  g.setColorAt(0.30, QColor(236, 200, 96));
  g.setColorAt(0.62, QColor(201, 150, 46));
  g.setColorAt(1.00, QColor(128, 86, 22));
  return g;
}

// A gold cylinder standing upright between x0 and x1: a bright line left of
// the middle, dark at both rims.
QLinearGradient GoldCylinder(double x0, double x1) {
  QLinearGradient g(x0, 0, x1, 0);
  g.setColorAt(0.00, QColor(118, 78, 20));
  g.setColorAt(0.18, QColor(214, 168, 62));
  g.setColorAt(0.34, QColor(255, 240, 178));
  g.setColorAt(0.52, QColor(230, 190, 84));
  g.setColorAt(0.82, QColor(170, 120, 34));
  g.setColorAt(1.00, QColor(110, 72, 18));
  return g;
}

const QColor kGoldEdge(96, 62, 14, 220);

struct Fonts {
  QFont numerals;
  QFont small;
};

bool LoadFont(const char* file, QString* family) {
  const QString path = QString(kFontDir) + file;
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return false;
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) return false;
  *family = families.front();
  return true;
}

// Glyph outlines rather than hinted text: the numerals then scale exactly
// with the picture and do not depend on the rasteriser's hinting settings.
QPainterPath TextPath(const QFont& font, const QString& text, QPointF centre) {
  QPainterPath p;
  p.addText(0, 0, font, text);
  const QRectF box = p.boundingRect();
  p.translate(centre - box.center());
  return p;
}

void DrawBow(QPainter& p) {
  const QPointF c(kDialX + 0.5, 35.5);
  const double rx = 41.0, ry = 27.5, wire = 7.0;
  QPainterPath ring;
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(c, rx, ry);
  ring.addEllipse(c, rx - wire, ry - wire);
  p.fillPath(ring, GoldLight(QPointF(c.x() - rx, c.y() - ry), QPointF(c.x() + rx, c.y() + ry)));

  // A round wire: a highlight runs along its middle, strongest on top.
  QLinearGradient shine(0, c.y() - ry, 0, c.y() + ry);
  shine.setColorAt(0.0, QColor(255, 252, 225, 210));
  shine.setColorAt(0.5, QColor(255, 246, 200, 90));
  shine.setColorAt(1.0, QColor(255, 246, 200, 0));
  p.setPen(QPen(QBrush(shine), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, rx - wire * 0.42, ry - wire * 0.42);

  p.setPen(QPen(kGoldEdge, 0.9));
  p.drawEllipse(c, rx - 0.45, ry - 0.45);
  p.drawEllipse(c, rx - wire + 0.45, ry - wire + 0.45);
}

void DrawNeck(QPainter& p) {
  const double x0 = kDialX + 0.5 - 11.0, x1 = kDialX + 0.5 + 11.0;
  const QRectF neck(x0, 58.0, x1 - x0, 26.0);
  p.fillRect(neck, GoldCylinder(x0, x1));
  // A collar where the neck leaves the crown.
  const QRectF collar(x0 - 2.0, 62.0, x1 - x0 + 4.0, 5.0);
  QPainterPath cp;
  cp.addRoundedRect(collar, 1.5, 1.5);
  p.fillPath(cp, GoldCylinder(collar.left(), collar.right()));
  p.setPen(QPen(kGoldEdge, 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawPath(cp);
  p.drawLine(QPointF(x0 + 0.4, 67.0), QPointF(x0 + 0.4, 84.0));
  p.drawLine(QPointF(x1 - 0.4, 67.0), QPointF(x1 - 0.4, 84.0));
}

void DrawCrown(QPainter& p) {
  const double x0 = kDialX + 0.5 - 20.0, x1 = kDialX + 0.5 + 20.0;
  const QRectF body(x0, 28.0, x1 - x0, 34.0);
  QPainterPath shape;
  shape.addRoundedRect(body, 6.0, 4.0);
  p.fillPath(shape, GoldCylinder(x0, x1));

  p.save();
  p.setClipPath(shape);
  // Knurled ribs between two smooth rims; each rib is a shadow groove with a
  // lit flank to its left.
  for (double x = x0 + 2.5; x < x1 - 1.0; x += 3.0) {
    p.setPen(QPen(QColor(90, 56, 10, 150), 1.0));
    p.drawLine(QPointF(x, 32.0), QPointF(x, 58.0));
    p.setPen(QPen(QColor(255, 248, 210, 90), 0.8));
    p.drawLine(QPointF(x - 1.0, 32.0), QPointF(x - 1.0, 58.0));
  }
  p.setPen(QPen(kGoldEdge, 0.8));
  p.drawLine(QPointF(x0, 31.6), QPointF(x1, 31.6));
  p.drawLine(QPointF(x0, 58.4), QPointF(x1, 58.4));
  p.restore();

  p.setPen(QPen(kGoldEdge, 0.9));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

void DrawCase(QPainter& p) {
  const QPointF c = kDialCentre;
  const QPointF ul(c.x() - kCaseRadius, c.y() - kCaseRadius);
  const QPointF lr(c.x() + kCaseRadius, c.y() + kCaseRadius);
  p.fillPath(Ring(c, kCaseRadius, kBezelRadius), GoldLight(ul, lr));

  // The band is rounded: shade its inner and outer rims, light its crest.
  QRadialGradient round(c, kCaseRadius);
  const double in = kBezelRadius / kCaseRadius;
  round.setColorAt(0.0, QColor(0, 0, 0, 0));
  round.setColorAt(in, QColor(70, 40, 0, 90));
  round.setColorAt(in + (1.0 - in) * 0.45, QColor(255, 250, 220, 70));
  round.setColorAt(1.0, QColor(70, 40, 0, 110));
  p.fillPath(Ring(c, kCaseRadius, kBezelRadius), round);

  // Soft glints where the window's light catches the band.
  for (const auto& [degrees, strength] : {std::pair{315.0, 150}, std::pair{135.0, 60}}) {
    QRadialGradient glint(OnDial(c, degrees, (kCaseRadius + kBezelRadius) / 2), 22.0);
    glint.setColorAt(0.0, QColor(255, 255, 240, strength));
    glint.setColorAt(1.0, QColor(255, 255, 240, 0));
    p.fillPath(Ring(c, kCaseRadius, kBezelRadius), glint);
  }

  // The bezel steps down to the dial, so its light falls the other way.
  p.fillPath(Ring(c, kBezelRadius, kDialRadius), GoldLight(lr, ul));

  FillCircleLine(p, c, kCaseRadius - 0.45, 0.9, kGoldEdge);
  FillCircleLine(p, c, kBezelRadius, 0.7, QColor(96, 62, 14, 150));
}

void DrawDial(QPainter& p) {
  const QPointF c = kDialCentre;
  QRadialGradient enamel(c, kDialRadius);
  enamel.setColorAt(0.0, QColor(255, 255, 255));
  enamel.setColorAt(0.85, QColor(253, 252, 248));
  enamel.setColorAt(1.0, QColor(236, 232, 222));
  p.fillPath(Disc(c, kDialRadius), enamel);
  FillCircleLine(p, c, kDialRadius - 0.4, 0.8, QColor(70, 52, 20));
}

void DrawMinuteTrack(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  for (int m = 0; m < 60; ++m) {
    const double r = m % 5 == 0 ? 1.6 : 1.1;
    p.drawEllipse(OnDial(kDialCentre, m * 6.0, kDotRadius), r, r);
  }
}

// A sub-dial sunk into the main one: darker towards its inked rim.
void DrawSunkenDial(QPainter& p, QPointF c, double radius) {
  QRadialGradient sink(c, radius);
  sink.setColorAt(0.0, QColor(246, 245, 241));
  sink.setColorAt(0.9, QColor(240, 238, 232));
  sink.setColorAt(1.0, QColor(222, 218, 208));
  p.fillPath(Disc(c, radius), sink);
  FillCircleLine(p, c, radius - 0.4, 0.8, kInk);
}

void DrawSecondsDial(QPainter& p, const Fonts& fonts) {
  const QPointF c = kSecondsCentre;
  DrawSunkenDial(p, c, kSecondsRadius);
  for (int s = 0; s < 60; ++s) {
    const bool major = s % 5 == 0;
    p.setPen(QPen(kInk, major ? 1.0 : 0.55, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(OnDial(c, s * 6.0, major ? 24.5 : 26.5), OnDial(c, s * 6.0, kSecondsRadius - 0.6));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  for (int n = 10; n <= 60; n += 10)
    p.drawPath(TextPath(fonts.small, QString::number(n), OnDial(c, n * 6.0, 18.5)));
}

void DrawUpperDial(QPainter& p) {
  const QPointF c = kUpperCentre;
  DrawSunkenDial(p, c, kUpperRadius);
  // The day hand sweeps 4 to 8 o'clock at 5 degrees an hour: a mark an hour, a
  // long one every six. Sparser marks close the lower half beyond the sweep, long
  // at 3 and 9 o'clock so the dial reads as level.
  for (int deg = 90; deg <= 270; deg += 5) {
    const bool inSweep = deg >= 120 && deg <= 240;
    if (!inSweep && deg % 15 != 0) continue;
    const bool major = deg % 30 == 0;
    p.setPen(QPen(kInk, major ? 1.0 : 0.55, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(OnDial(c, deg, major ? 17.5 : 20.0), OnDial(c, deg, kUpperRadius - 0.6));
  }
}

void DrawNumerals(QPainter& p, const Fonts& fonts) {
  for (int h = 1; h <= 12; ++h) {
    if (h == 6) continue;  // the seconds dial sits there
    const QPainterPath glyphs =
        TextPath(fonts.numerals, QString::number(h), OnDial(kDialCentre, h * 30.0, kNumeralRadius));
    // A white keyline, unseen on the white dial, lifts the 12 off the upper
    // dial it overlaps.
    p.setPen(QPen(QColor(255, 255, 255), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glyphs);
    p.fillPath(glyphs, kInk);
  }
}

void DrawBoss(QPainter& p) {
  QRadialGradient boss(kDialCentre, 5.0);
  boss.setColorAt(0.0, QColor(70, 62, 52));
  boss.setColorAt(0.6, QColor(34, 30, 26));
  boss.setColorAt(1.0, QColor(12, 10, 8));
  p.fillPath(Disc(kDialCentre, 5.0), boss);
  QRadialGradient pin(kSecondsCentre, 2.0);
  pin.setColorAt(0.0, QColor(60, 54, 46));
  pin.setColorAt(1.0, QColor(16, 14, 12));
  p.fillPath(Disc(kSecondsCentre, 2.0), pin);
}

QImage DrawFace(int scale, const Fonts& fonts) {
  QImage image(kSide * scale, kSide * scale, QImage::Format_RGB32);
  image.fill(kBackground);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // At 640 the hands pivot (W div 2, H * 193 div 320) on pixel (2x, 2y) for the
  // 320 picture's (x, y): centre x + 0.5 must land on 2x + 0.5, so the doubled
  // drawing moves up and left half a pixel. At scale 1 this is the identity.
  p.setTransform(QTransform(scale, 0, 0, scale, 0.5 - 0.5 * scale, 0.5 - 0.5 * scale));
  DrawBow(p);
  DrawNeck(p);
  DrawCrown(p);
  DrawCase(p);
  DrawDial(p);
  DrawMinuteTrack(p);
  DrawSecondsDial(p, fonts);
  DrawUpperDial(p);
  DrawNumerals(p, fonts);
  DrawBoss(p);
  p.end();
  return image;
}

corvanel::render::Surface ToSurface(const QImage& image) {
  corvanel::render::Surface s(image.width(), image.height(), 0);
  for (int y = 0; y < image.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    corvanel::render::Pixel* dst = s.Row(y);
    for (int x = 0; x < image.width(); ++x) dst[x] = src[x] & 0x00FFFFFFu;
  }
  return s;
}

int UsageError(const std::string& what) { return corvanel::art::UsageError(kTool, kUsage, what); }

}  // namespace

int main(int argc, char** argv) {
  int scale = 1;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--scale" || arg == "--out") && i + 1 >= argc) return UsageError(arg + " needs a value");
    if (arg == "--scale") {
      const std::string v = argv[++i];
      if (v != "1" && v != "2") return UsageError("--scale " + v + ", expected 1 or 2");
      scale = v == "1" ? 1 : 2;
    } else if (arg == "--out") {
      out = argv[++i];
      if (out.empty()) return UsageError("--out is empty");
    } else {
      return UsageError("unknown argument " + arg);
    }
  }
  if (out.empty()) return UsageError("--out is missing");

  const auto qt = corvanel::art::StartQt(kTool, argv[0]);

  Fonts fonts;
  QString serif, sans;
  for (const auto& [file, family] : {std::pair{"LiberationSerif-Bold.ttf", &serif},
                                     std::pair{"LiberationSans-Bold.ttf", &sans}}) {
    if (!LoadFont(file, family)) {
      std::fprintf(stderr, "%s: %s%s: cannot load font\n", kTool, kFontDir, file);
      return 1;
    }
  }
  fonts.numerals = QFont(serif);
  fonts.numerals.setPixelSize(18);
  fonts.numerals.setBold(true);
  fonts.small = QFont(sans);
  fonts.small.setPixelSize(7);
  fonts.small.setBold(true);

  const std::vector<uint8_t> bytes = corvanel::render::EncodeBmp24(ToSurface(DrawFace(scale, fonts)));
  return corvanel::art::WriteWhole(kTool, QString::fromStdString(out), bytes) ? 0 : 1;
}
