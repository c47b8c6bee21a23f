// corvanel-icongen: draws the icon, a silver pocket watch with its bow on a blue
// tile, as DIR/hicolor/NxN/apps/corvanel.png (N 16 22 24 32 48 64 128 256) and
// DIR/corvanel.ico. Run by hand; the outputs are committed under assets/icons/.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "render/bmp.h"
#include "tools/art_tool.h"

namespace {

using corvanel::art::OnDial;
using corvanel::art::WriteWhole;
using corvanel::render::BmpRowBytes;
using corvanel::render::PutBmpInfoHeader;
using corvanel::render::PutLe16;
using corvanel::render::PutLe32;

constexpr char kTool[] = "corvanel-icongen";
constexpr char kUsage[] = "usage: corvanel-icongen --out-dir DIR";
constexpr int kHicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// How the icon is coloured: in full colour, or in flat tones taken from the
// 16-colour palette so that snapping each pixel to the nearest entry keeps
// the shapes instead of turning the gradients into blotches.
enum class Colours { kFull, kPalette16 };

// The standard 16-colour VGA palette, in the order 4-bit icons index it.
constexpr std::array<QRgb, 16> kVga = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr int kVgaBlack = 0, kVgaNavy = 4, kVgaSilver = 7, kVgaGray = 8, kVgaBlue = 12, kVgaWhite = 15;

QColor Vga(int index) { return QColor(kVga[static_cast<size_t>(index)]); }

// The drawing is laid out on a 256 grid. At small sizes the parts that carry
// the shape are rounded to whole pixels, and lines keep at least a pixel's
// width, so a 16 or 32 pixel icon stays crisp instead of a grey smudge.
struct Layout {
  double s;     // icon size in pixels
  double unit;  // pixels per grid step
  double cx, cy;
  double caseR, dialR;
  bool small;  // 24 pixels or less: no shadow, bow outline or bezel; quarter marks only

  explicit Layout(int size) : s(size), unit(size / 256.0), cx(size / 2.0) {
    small = size <= 24;
    const bool snap = size <= 48;
    auto fit = [&](double units) { return snap ? std::round(units * unit) : units * unit; };
    cy = fit(150);
    caseR = fit(92);
    dialR = std::min(fit(74), caseR - std::max(1.0, 12 * unit));
  }
  double U(double units) const { return units * unit; }
  double Line(double units, double minPixels) const { return std::max(units * unit, minPixels); }
};

QBrush Silver(Colours colours, QPointF from, QPointF to) {
  if (colours == Colours::kPalette16) return Vga(kVgaSilver);
  QLinearGradient g(from, to);
  g.setColorAt(0.00, QColor(255, 255, 255));
  g.setColorAt(0.35, QColor(222, 226, 233));
  g.setColorAt(0.70, QColor(170, 176, 188));
  g.setColorAt(1.00, QColor(112, 118, 132));
  return g;
}

QBrush SilverCylinder(Colours colours, double x0, double x1) {
  if (colours == Colours::kPalette16) return Vga(kVgaSilver);
  QLinearGradient g(x0, 0, x1, 0);
  g.setColorAt(0.00, QColor(110, 116, 130));
  g.setColorAt(0.30, QColor(250, 251, 253));
  g.setColorAt(0.55, QColor(206, 211, 220));
  g.setColorAt(1.00, QColor(104, 110, 124));
  return g;
}

QColor Edge(Colours colours) {
  return colours == Colours::kPalette16 ? Vga(kVgaGray) : QColor(52, 58, 76, 230);
}
QColor Ink(Colours colours) {
  return colours == Colours::kPalette16 ? Vga(kVgaBlack) : QColor(20, 20, 26);
}

void DrawTile(QPainter& p, const Layout& l, Colours colours) {
  const double margin = std::floor(l.s / 32.0);
  const QRectF tile(margin, margin, l.s - 2 * margin, l.s - 2 * margin);
  QPainterPath shape;
  const double corner = l.s * 0.17;
  shape.addRoundedRect(tile, corner, corner);
  if (colours == Colours::kPalette16) {
    p.fillPath(shape, Vga(kVgaNavy));
    QPainterPath inner;
    inner.addRoundedRect(tile.adjusted(1, 1, -1, -1), corner - 1, corner - 1);
    p.fillPath(inner, Vga(kVgaBlue));
    return;
  }
  QLinearGradient ground(0, tile.top(), 0, tile.bottom());
  ground.setColorAt(0.0, QColor(104, 112, 228));
  ground.setColorAt(0.55, QColor(75, 80, 195));
  ground.setColorAt(1.0, QColor(48, 52, 150));
  p.fillPath(shape, ground);
  if (!l.small) {
    // The watch rests on the tile: a soft shadow below and right of the case.
    QRadialGradient shadow(QPointF(l.cx + l.U(6), l.cy + l.U(10)), l.caseR + l.U(14));
    shadow.setColorAt(0.80, QColor(10, 12, 60, 110));
    shadow.setColorAt(1.00, QColor(10, 12, 60, 0));
    p.fillPath(shape, shadow);
  }
}

// In 16 colours a blended edge snaps to grey or silver, filling the bow's eye at
// 32 pixels; so the wire is one whole unblended pixel and the bow a little wider,
// the crown a pixel lower (DrawCrown), and the blue ground shows through the ring.
void DrawPaletteBow(QPainter& p, const Layout& l) {
  const QPointF c(l.cx, l.U(48));
  const double rx = l.U(56), ry = l.U(32);
  QPainterPath ring;
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(c, rx, ry);
  ring.addEllipse(c, rx - 1, ry - 1);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillPath(ring, Vga(kVgaSilver));
  p.restore();
}

void DrawBow(QPainter& p, const Layout& l, Colours colours) {
  if (colours == Colours::kPalette16) return DrawPaletteBow(p, l);
  const QPointF c(l.cx, l.U(44));
  const double rx = l.U(48), ry = l.U(34);
  const double wire = l.Line(11, 1.2);
  QPainterPath ring;
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(c, rx, ry);
  ring.addEllipse(c, rx - wire, ry - wire);
  p.fillPath(ring, Silver(colours, QPointF(c.x() - rx, c.y() - ry), QPointF(c.x() + rx, c.y() + ry)));
  if (!l.small) {
    p.setPen(QPen(Edge(colours), l.Line(2.5, 0.8)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ring);
  }
}

void DrawCrown(QPainter& p, const Layout& l, Colours colours) {
  // The neck first, so the crown's lower rim sits on it.
  const double nx0 = l.cx - l.U(13), nx1 = l.cx + l.U(13);
  const QRectF neck(nx0, l.U(52), nx1 - nx0, l.cy - l.caseR - l.U(52) + l.U(6));
  p.fillRect(neck, SilverCylinder(colours, nx0, nx1));

  const double x0 = l.cx - l.U(26), x1 = l.cx + l.U(26);
  const double top = colours == Colours::kPalette16 ? l.U(38) : l.U(30);  // see DrawPaletteBow
  const QRectF body(x0, top, x1 - x0, l.U(28));
  QPainterPath shape;
  shape.addRoundedRect(body, l.U(7), l.U(7));
  p.fillPath(shape, SilverCylinder(colours, x0, x1));
  if (l.s >= 48 && colours == Colours::kFull) {
    p.save();
    p.setClipPath(shape);
    const double pitch = std::max(l.U(7), 2.0);
    for (double x = x0 + pitch / 2; x < x1; x += pitch) {
      p.setPen(QPen(QColor(60, 66, 84, 140), l.Line(2.2, 0.7)));
      p.drawLine(QPointF(x, body.top() + l.U(5)), QPointF(x, body.bottom() - l.U(5)));
    }
    p.restore();
  }
  p.setPen(QPen(Edge(colours), l.Line(2.5, 0.8)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

void DrawCase(QPainter& p, const Layout& l, Colours colours) {
  const QPointF c(l.cx, l.cy);
  const QPointF ul(c.x() - l.caseR, c.y() - l.caseR), lr(c.x() + l.caseR, c.y() + l.caseR);
  p.setPen(Qt::NoPen);
  p.setBrush(Edge(colours));
  p.drawEllipse(c, l.caseR, l.caseR);
  const double rim = l.Line(2.5, colours == Colours::kPalette16 ? 1.0 : 0.7);
  p.setBrush(Silver(colours, ul, lr));
  p.drawEllipse(c, l.caseR - rim, l.caseR - rim);
  if (colours == Colours::kFull && !l.small) {
    // The bezel steps down to the dial, lit the other way.
    const double bezel = l.dialR + l.U(5);
    p.setBrush(Silver(colours, lr, ul));
    p.drawEllipse(c, bezel, bezel);
  }
  p.setBrush(colours == Colours::kPalette16 ? Vga(kVgaGray) : QColor(104, 110, 126));
  p.drawEllipse(c, l.dialR, l.dialR);
  const double edge = l.Line(1.5, colours == Colours::kPalette16 ? 1.0 : 0.6);
  if (colours == Colours::kPalette16) {
    p.setBrush(Vga(kVgaWhite));
  } else {
    QRadialGradient enamel(c, l.dialR);
    enamel.setColorAt(0.0, QColor(255, 255, 255));
    enamel.setColorAt(0.85, QColor(252, 252, 250));
    enamel.setColorAt(1.0, QColor(226, 228, 232));
    p.setBrush(enamel);
  }
  p.drawEllipse(c, l.dialR - edge, l.dialR - edge);
}

void DrawMarks(QPainter& p, const Layout& l, Colours colours) {
  const QPointF c(l.cx, l.cy);
  const int step = l.small ? 90 : 30;
  const double outer = l.dialR - l.Line(6, 1.0);
  for (int deg = 0; deg < 360; deg += step) {
    if (l.s >= 64 && deg == 180) continue;  // the seconds dial is there
    const bool quarter = deg % 90 == 0;
    const double len = l.Line(quarter ? 16 : 10, 1.5);
    p.setPen(QPen(Ink(colours), l.Line(quarter ? 6 : 4, 1.0), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(OnDial(c, deg, outer - len), OnDial(c, deg, outer));
  }
  if (l.s >= 128) {
    p.setPen(QPen(Ink(colours), l.Line(1.6, 0.5), Qt::SolidLine, Qt::FlatCap));
    for (int deg = 0; deg < 360; deg += 6)
      if (deg % 30 != 0) p.drawLine(OnDial(c, deg, outer - l.U(5)), OnDial(c, deg, outer));
  }
}

void DrawSecondsDial(QPainter& p, const Layout& l, Colours colours) {
  if (l.s < 64) return;
  const QPointF c(l.cx, l.cy + l.dialR * 0.5);
  const double r = l.dialR * 0.27;
  p.setPen(QPen(Ink(colours), l.Line(1.8, 0.6)));
  p.setBrush(QColor(238, 239, 242));
  p.drawEllipse(c, r, r);
  p.setPen(QPen(QColor(200, 30, 36), l.Line(2.4, 0.8), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(OnDial(c, 220, r * 0.3), OnDial(c, 40, r * 0.85));
}

// A hand tapering from its base at the centre to a point.
void DrawHand(QPainter& p, const Layout& l, Colours colours, double degrees, double length, double width) {
  const QPointF c(l.cx, l.cy);
  p.setPen(Qt::NoPen);
  p.setBrush(Ink(colours));
  if (l.s <= 32) {
    p.setPen(QPen(Ink(colours), std::max(width * 0.7, 1.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, OnDial(c, degrees, length));
    return;
  }
  const QPolygonF hand = {OnDial(c, degrees - 90, width / 2), OnDial(c, degrees, length),
                          OnDial(c, degrees + 90, width / 2), OnDial(c, degrees + 180, width * 1.2)};
  p.drawPolygon(hand);
}

// Sixteen pixels leave no room for anti-aliasing to be kind: drawn pixel by pixel,
// a 12 pixel case centred between pixels 7 and 8, bow and crown above, hands at
// three o'clock, the one time they stay sharp lines (slanted ones read as a face).
QImage DrawIcon16(Colours colours) {
  static constexpr const char* kRows[16] = {
      ".BBBBeeeeeeBBBB.",
      "BBBBeBBBBBBeBBBB",
      "BBBBeBccccBeBBBB",
      "BBBBBecccceBBBBB",
      "BBBBBBddddBBBBBB",
      "BBBBddssssddBBBB",
      "BBBdsswkwwssdBBB",
      "BBBdswwkwwwsdBBB",
      "BBdswwwkwwwwsdBB",
      "BBdswwwkkwwwsdBB",
      "BBdswwwkkkkwsdBB",
      "BBdswwwwwwwwsdBB",
      "BBBdswwwwwwsdBBB",
      "BBBdsswwwwssdBBB",
      "BBBBddssssddBBBB",
      ".BBBBBddddBBBBB.",
  };



  QImage image(16, 16, QImage::Format_ARGB32);
  const bool full = colours == Colours::kFull;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      QColor c;
      switch (kRows[y][x]) {
        case 'B': c = full ? QColor(104 - 3 * y, 112 - 3 * y, 228 - 4 * y) : Vga(kVgaBlue); break;
        case 'e': c = full ? QColor(226, 230, 238) : Vga(kVgaSilver); break;
        case 'c': c = full ? QColor(x < 8 ? 236 : 186, x < 8 ? 239 : 191, x < 8 ? 244 : 201) : Vga(kVgaSilver); break;
        case 'd': c = full ? QColor(88, 94, 112) : Vga(kVgaGray); break;
        case 's': {
          // Lit from the upper left: lighter above the falling diagonal.
          const bool lit = x + y < 22;
          c = full ? (lit ? QColor(236, 239, 244) : QColor(156, 162, 176)) : Vga(kVgaSilver);
          break;
        }
        case 'w': c = full ? QColor(253, 253, 253) : Vga(kVgaWhite); break;
        case 'm': c = full ? QColor(150, 152, 160) : Vga(kVgaSilver); break;
        case 'k': c = full ? QColor(20, 20, 26) : Vga(kVgaBlack); break;
        default: c = Qt::transparent; break;
      }
      image.setPixelColor(x, y, c);
    }
  }
  return image;
}

QImage DrawIcon(int size, Colours colours) {
  if (size == 16) return DrawIcon16(colours);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const Layout l(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawTile(p, l, colours);
  DrawBow(p, l, colours);
  DrawCrown(p, l, colours);
  DrawCase(p, l, colours);
  DrawMarks(p, l, colours);
  DrawSecondsDial(p, l, colours);
  // Ten past ten: the hands frame the bow and leave the dial open.
  DrawHand(p, l, colours, 304, l.dialR * 0.56, l.Line(14, 1.6));
  DrawHand(p, l, colours, 48, l.dialR * 0.84, l.Line(10, 1.2));
  p.setPen(Qt::NoPen);
  p.setBrush(Ink(colours));
  const double boss = l.Line(8, 0.9);
  p.drawEllipse(QPointF(l.cx, l.cy), boss, boss);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// ---- Writing -------------------------------------------------------------

// Icon pixels are opaque where alpha reaches half; the rest shows the desktop.
bool Opaque(QRgb pixel) { return qAlpha(pixel) >= 128; }

int NearestVga(QRgb pixel) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const long dr = qRed(pixel) - qRed(kVga[static_cast<size_t>(i)]);
    const long dg = qGreen(pixel) - qGreen(kVga[static_cast<size_t>(i)]);
    const long db = qBlue(pixel) - qBlue(kVga[static_cast<size_t>(i)]);
    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

size_t RowBytes(int width, uint16_t bits) { return static_cast<size_t>(BmpRowBytes(width, bits)); }

// The 1-bit mask that follows the colour rows of every BMP-in-ICO image:
// bottom-up, leftmost pixel in the high bit, 1 where the desktop shows.
void PutAndMask(std::vector<uint8_t>& out, const QImage& image) {
  const int w = image.width();
  for (int y = image.height() - 1; y >= 0; --y) {
    std::vector<uint8_t> row(RowBytes(w, 1), 0);
    for (int x = 0; x < w; ++x)
      if (!Opaque(image.pixel(x, y))) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
}

// The information header of an icon image: its height counts the colour
// rows and the mask rows together.
void PutInfoHeader(std::vector<uint8_t>& out, int size, uint16_t bits, uint32_t imageBytes) {
  PutBmpInfoHeader(out, size, 2 * size, bits, imageBytes, bits == 4 ? 16 : 0);
}

std::vector<uint8_t> Bmp4(const QImage& image) {
  const int n = image.width();
  const size_t colourRow = RowBytes(n, 4), maskRow = RowBytes(n, 1);
  std::vector<uint8_t> out;
  PutInfoHeader(out, n, 4, static_cast<uint32_t>((colourRow + maskRow) * static_cast<size_t>(n)));
  for (const QRgb c : kVga) {
    out.push_back(static_cast<uint8_t>(qBlue(c)));
    out.push_back(static_cast<uint8_t>(qGreen(c)));
    out.push_back(static_cast<uint8_t>(qRed(c)));
    out.push_back(0);
  }
  for (int y = n - 1; y >= 0; --y) {
    std::vector<uint8_t> row(colourRow, 0);
    for (int x = 0; x < n; ++x) {
      const QRgb px = image.pixel(x, y);
      // Black under a transparent mask bit leaves the desktop as it is.
      const int index = Opaque(px) ? NearestVga(px) : kVgaBlack;
      row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  PutAndMask(out, image);
  return out;
}

std::vector<uint8_t> Bmp32(const QImage& image) {
  const int n = image.width();
  std::vector<uint8_t> out;
  PutInfoHeader(out, n, 32, static_cast<uint32_t>((RowBytes(n, 32) + RowBytes(n, 1)) * static_cast<size_t>(n)));
  for (int y = n - 1; y >= 0; --y) {
    for (int x = 0; x < n; ++x) {
      const QRgb px = image.pixel(x, y);  // straight alpha, as icons store it
      out.push_back(static_cast<uint8_t>(qBlue(px)));
      out.push_back(static_cast<uint8_t>(qGreen(px)));
      out.push_back(static_cast<uint8_t>(qRed(px)));
      out.push_back(static_cast<uint8_t>(qAlpha(px)));
    }
  }
  PutAndMask(out, image);
  return out;
}

std::vector<uint8_t> Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

struct IcoEntry {
  int size;
  uint16_t bits;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> Ico(const std::vector<IcoEntry>& entries) {
  std::vector<uint8_t> out;
  PutLe16(out, 0);  // reserved
  PutLe16(out, 1);  // icon, not cursor
  PutLe16(out, static_cast<uint32_t>(entries.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const IcoEntry& e : entries) {
    out.push_back(static_cast<uint8_t>(e.size == 256 ? 0 : e.size));  // 0 stands for 256
    out.push_back(static_cast<uint8_t>(e.size == 256 ? 0 : e.size));
    out.push_back(static_cast<uint8_t>(e.bits == 4 ? 16 : 0));  // palette entries
    out.push_back(0);
    PutLe16(out, 1);  // planes
    PutLe16(out, e.bits);
    PutLe32(out, static_cast<uint32_t>(e.data.size()));
    PutLe32(out, offset);
    offset += static_cast<uint32_t>(e.data.size());
  }
  for (const IcoEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

bool Write(const QString& path, std::span<const uint8_t> bytes) { return WriteWhole(kTool, path, bytes); }

int UsageError(const std::string& what) { return corvanel::art::UsageError(kTool, kUsage, what); }

}  // namespace

int main(int argc, char** argv) {
  std::string outDir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out-dir") {
      if (i + 1 >= argc) return UsageError("--out-dir needs a value");
      outDir = argv[++i];
      if (outDir.empty()) return UsageError("--out-dir is empty");
    } else {
      return UsageError("unknown argument " + arg);
    }
  }
  if (outDir.empty()) return UsageError("--out-dir is missing");

  const auto qt = corvanel::art::StartQt(kTool, argv[0]);

  const QString root = QString::fromStdString(outDir);
  for (const int size : kHicolorSizes) {
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "%s: %s: cannot create directory\n", kTool, dir.toLocal8Bit().constData());
      return 1;
    }
    if (!Write(dir + "/corvanel.png", Png(DrawIcon(size, Colours::kFull)))) return 1;
  }

  // First the 32 pixel image in 16 colours, the form every Windows version
  // and colour depth can show; then the small and the true-colour ones.
  const std::vector<IcoEntry> entries = {
      {32, 4, Bmp4(DrawIcon(32, Colours::kPalette16))},
      {16, 4, Bmp4(DrawIcon(16, Colours::kPalette16))},
      {48, 32, Bmp32(DrawIcon(48, Colours::kFull))},
      {256, 32, Png(DrawIcon(256, Colours::kFull))},
  };
  return Write(root + "/corvanel.ico", Ico(entries)) ? 0 : 1;
}
