// Draws the whole model of an exchange file as an SVG picture: every element kind, one
// group per layer (titled with the group's and the layer's names) and the picked
// points as crosses.
//
//   jww2svg IN.TXT OUT.svg [TITLE]
//
// The drawing's y axis points up, the picture's down, so y is mirrored. The stroke is
// a fixed fraction of the picture's size, so any scale of drawing looks alike. Each
// element carries its kind's name as its class ("line", "arc", "solid3", ...).
//
// The module stores numbers without meaning; the picture reads them so:
//   circle    Num1, Num2 the centre, Num3 the radius
//   arc       Num1, Num2 the centre, Num3 the radius, Num4 the start and Num5 the
//             sweep in degrees, Num6 the tilt of the major axis in degrees, Num7 the
//             minor axis over the major
//   sc to sg  the same seven numbers, as a filled sector (a whole ellipse from a
//             sweep of 360 degrees); the eighth value is not drawn
//   text      Num1, Num2 the start and Num3, Num4 the end of the baseline, which give
//             the angle; the text type's Height is the size
//   point     Num1, Num2; block insertion: Num1, Num2, marked, the name as its title
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"
#include "MyFunc/MyFunc.h"

namespace {

using namespace JwwGaibu;
using MyFunc::FloatText;

std::string EscapeXml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A module text for the picture: UTF-8 with XML's five characters escaped. Control
// bytes are not allowed in XML, so they go, as bytes that do not convert do.
std::string XmlText(std::string_view jwwText) {
  std::string utf8;
  for (std::size_t pos = 0; pos < jwwText.size();) {
    const std::int32_t c = NextJwwChar(jwwText, pos);
    AppendUtf8(utf8, c < 0 ? 0xFFFD : (c < 0x20 ? 0x20 : c));
  }
  return EscapeXml(utf8);
}

constexpr double kDeg = std::numbers::pi / 180.0;

struct TPoint {
  double X, Y;
};

// The points of an elliptic arc: centre, radius, start and sweep in degrees, tilt of
// the major axis in degrees, minor axis over major.
template <class F>
void ArcPoints(double cx, double cy, double r, double start, double sweep, double tilt, double flat,
               F&& f) {
  sweep = std::isfinite(sweep) ? std::clamp(sweep, -360.0, 360.0) : 0.0;
  const int steps = std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / 5.0)));
  const double c = std::cos(tilt * kDeg), s = std::sin(tilt * kDeg);
  for (int i = 0; i <= steps; ++i) {
    const double t = (start + sweep * i / steps) * kDeg;
    const double u = r * std::cos(t), v = r * flat * std::sin(t);
    f(TPoint{cx + u * c - v * s, cy + u * s + v * c});
  }
}

// The extent of the drawing, grown by every point drawn.
struct TBounds {
  double MinX = 0, MinY = 0, MaxX = 1, MaxY = 1;
  bool Any = false;
  void Add(TPoint p) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
    if (!Any) {
      MinX = MaxX = p.X;
      MinY = MaxY = p.Y;
      Any = true;
    }
    MinX = std::min(MinX, p.X);
    MaxX = std::max(MaxX, p.X);
    MinY = std::min(MinY, p.Y);
    MaxY = std::max(MaxY, p.Y);
  }
};

// Pen colours 1 to 9 of the model; the first is the tree's green.
std::string_view Colour(std::int32_t lc) {
  static constexpr std::array<std::string_view, 10> kPens{
      "#555555", "#2f4f2f", "#1f4e9a", "#b03a2e", "#7d3c98",
      "#1e8449", "#b9770e", "#5d6d7e", "#a04000", "#117a65"};
  return lc >= 1 && lc <= 9 ? kPens[static_cast<std::size_t>(lc)] : kPens[0];
}

// One pass over the model gives the bounds, the next the picture: Draw is written once
// and the first pass only collects its points.
struct TCanvas {
  TBounds& Bounds;
  bool Measuring;
  double MinX = 0, MaxY = 0, Margin = 0, Mark = 1;  // set before the drawing pass
  std::string Out;

  std::string X(double x) { return FloatText(x - MinX + Margin); }
  std::string Y(double y) { return FloatText(MaxY - y + Margin); }
  std::string At(TPoint p) {
    Bounds.Add(p);
    return X(p.X) + "," + Y(p.Y);
  }

  void Line(std::string_view cls, const TJwwEntHead& h, double x1, double y1, double x2,
            double y2) {
    const std::string a = At({x1, y1}), b = At({x2, y2});
    if (Measuring) return;
    Out += "<path class=\"" + std::string(cls) + "\" stroke=\"" + std::string(Colour(h.Lc)) +
           "\" d=\"M" + a + " L" + b + "\"/>\n";
  }

  // A closed, filled outline (solids) or an open one (arcs).
  template <class Points>
  void Shape(std::string_view cls, std::int32_t lc, bool filled, Points&& points) {
    std::string d;
    points([&](TPoint p) { d += (d.empty() ? "M" : " L") + At(p); });
    if (Measuring) return;
    const std::string colour(Colour(lc));
    Out += "<path class=\"" + std::string(cls) + "\" stroke=\"" + colour + "\"";
    if (filled) Out += " fill=\"" + colour + "\" fill-opacity=\"0.35\"";
    Out += " d=\"" + d + (filled ? " Z" : "") + "\"/>\n";
  }

  void Text(std::string_view cls, const TJwwEntText& e) {
    Bounds.Add({e.Num1, e.Num2});
    Bounds.Add({e.Num3, e.Num4});
    if (Measuring) return;
    const double degrees = MyFunc::VectorAngle(e.Num3 - e.Num1, e.Num4 - e.Num2) / kDeg;
    Out += "<text class=\"" + std::string(cls) + "\" x=\"" + X(e.Num1) + "\" y=\"" + Y(e.Num2) +
           "\" font-size=\"" + FloatText(e.Height) + "\" fill=\"" + std::string(Colour(e.Head.Lc)) +
           "\" stroke=\"none\"";
    if (degrees != 0)
      Out +=
          " transform=\"rotate(" + FloatText(-degrees) + " " + X(e.Num1) + " " + Y(e.Num2) + ")\"";
    Out += ">" + XmlText(e.Text) + "</text>\n";
  }

  void Dot(std::string_view cls, std::int32_t lc, double x, double y) {
    Bounds.Add({x, y});
    if (Measuring) return;
    Out += "<circle class=\"" + std::string(cls) + "\" cx=\"" + X(x) + "\" cy=\"" + Y(y) +
           "\" r=\"" + FloatText(Mark / 3) + "\" fill=\"" + std::string(Colour(lc)) +
           "\" stroke=\"none\"/>\n";
  }

  // A diamond (block insertion) or a cross (picked point) around a point.
  void Marker(std::string_view cls, std::string_view colour, double x, double y, bool cross,
              std::string_view title) {
    Bounds.Add({x, y});
    if (Measuring) return;
    const double m = Mark;
    auto p = [&](double dx, double dy) { return X(x + dx) + "," + Y(y + dy); };
    const std::string d =
        cross ? "M" + p(-m, -m) + " L" + p(m, m) + " M" + p(-m, m) + " L" + p(m, -m)
              : "M" + p(-m, 0) + " L" + p(0, m) + " L" + p(m, 0) + " L" + p(0, -m) + " Z";
    Out += "<path class=\"" + std::string(cls) + "\" stroke=\"" + std::string(colour) + "\" d=\"" +
           d + "\"><title>" + std::string(title) + "</title></path>\n";
  }
};

void Draw(TCanvas& c, const TJwwEntLine& e) {
  c.Line("line", e.Head, e.X1, e.Y1, e.X2, e.Y2);
}
void Draw(TCanvas& c, const TJwwEntCircle& e) {
  c.Shape("circle", e.Head.Lc, false,
          [&](auto&& f) { ArcPoints(e.Num1, e.Num2, e.Num3, 0, 360, 0, 1, f); });
}
void Draw(TCanvas& c, const TJwwEntArc& e) {
  c.Shape("arc", e.Head.Lc, false,
          [&](auto&& f) { ArcPoints(e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7, f); });
}
void Draw(TCanvas& c, const TJwwEntText& e) {
  c.Text("text", e);
}
void Draw(TCanvas& c, const TJwwEntPoint& e) {
  c.Dot("point", e.Head.Lc, e.Num1, e.Num2);
}
void Draw(TCanvas& c, const TJwwEntPointEx& e) {
  c.Dot("point_ex", e.Head.Lc, e.Num1, e.Num2);
}
void Draw(TCanvas& c, const TJwwEntMsg& e) {
  const TJwwEntLine& l = e.LinePart;
  c.Line("line_text", l.Head, l.X1, l.Y1, l.X2, l.Y2);
  c.Text("line_text", e.TextPart);
}
void Draw(TCanvas& c, const TJwwEntBlk& e) {
  c.Marker("block", Colour(e.Head.Lc), e.Num1, e.Num2, false, XmlText(e.Name));
}
void Draw(TCanvas& c, const TJwwEntSolid2& e) {
  c.Shape("solid2", e.Head.Lc, true, [&](auto&& f) {
    f(TPoint{e.X1, e.Y1});
    f(TPoint{e.X2, e.Y2});
  });
}
void Draw(TCanvas& c, const TJwwEntSolid3& e) {
  c.Shape("solid3", e.Head.Lc, true, [&](auto&& f) {
    f(TPoint{e.X1, e.Y1});
    f(TPoint{e.X2, e.Y2});
    f(TPoint{e.X3, e.Y3});
  });
}
void Draw(TCanvas& c, const TJwwEntSolid4& e) {
  c.Shape("solid4", e.Head.Lc, true, [&](auto&& f) {
    f(TPoint{e.X1, e.Y1});
    f(TPoint{e.X2, e.Y2});
    f(TPoint{e.X3, e.Y3});
    f(TPoint{e.X4, e.Y4});
  });
}

// The filled forms: a sector from the centre, or the whole ellipse.
template <class T>
void DrawSector(TCanvas& c, std::string_view cls, const T& e) {
  c.Shape(cls, e.Head.Lc, true, [&](auto&& f) {
    if (std::fabs(e.Num5) < 360) f(TPoint{e.Num1, e.Num2});
    ArcPoints(e.Num1, e.Num2, e.Num3, e.Num4, e.Num5, e.Num6, e.Num7, f);
  });
}
void Draw(TCanvas& c, const TJwwEntSc& e) {
  DrawSector(c, "sc", e);
}
void Draw(TCanvas& c, const TJwwEntSe& e) {
  DrawSector(c, "se", e);
}
void Draw(TCanvas& c, const TJwwEntSo& e) {
  DrawSector(c, "so", e);
}
void Draw(TCanvas& c, const TJwwEntSg& e) {
  DrawSector(c, "sg", e);
}

// Layer groups "0-0" to "F-F" in that order, the elements of each in file order.
std::array<std::string, 256> DrawLayers(TCanvas& c) {
  std::array<std::string, 256> layers;
  ForEachEntInOrder([&](const TJwwEntRef&, const auto& e) {
    c.Out.clear();
    Draw(c, e);
    layers[static_cast<std::size_t>(e.Head.Lg * 16 + e.Head.Ly)] += c.Out;
  });
  return layers;
}

void DrawPicked(TCanvas& c) {
  for (std::size_t slot = 1; slot < HpPoints.size(); ++slot) {
    const TJwwHpPoint& p = HpPoints[slot];
    if (p.Picked) c.Marker("picked", "#d0021b", p.X, p.Y, true, std::to_string(slot));
  }
}

std::string LayerTitle(std::size_t index) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string title{kHex[index / 16], '-', kHex[index % 16]};
  const std::string group = XmlText(LgNames[index / 16]);
  const std::string layer = XmlText(LyNames[index]);
  if (!group.empty() || !layer.empty()) title += " " + group + " / " + layer;
  return title;
}

std::string Picture(const char* title) {
  TBounds bounds;
  TCanvas measure{bounds, true, 0, 0, 0, 1, {}};
  DrawLayers(measure);
  DrawPicked(measure);

  const double size = std::max({bounds.MaxX - bounds.MinX, bounds.MaxY - bounds.MinY, 1e-9});
  TCanvas c{bounds, false, bounds.MinX, bounds.MaxY, size * 0.04, size / 80, {}};
  const double w = bounds.MaxX - bounds.MinX + 2 * c.Margin;
  const double h = bounds.MaxY - bounds.MinY + 2 * c.Margin;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"360\" height=\"" +
         FloatText(std::max(1.0, 360.0 * h / w)) + "\" viewBox=\"0 0 " + FloatText(w) + " " +
         FloatText(h) + "\">\n";
  if (title != nullptr) svg += "<title>" + EscapeXml(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fffbf0\"/>\n";
  svg += "<g stroke-width=\"" + FloatText(size / 400) +
         "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\" "
         "font-family=\"sans-serif\">\n";
  const std::array<std::string, 256> layers = DrawLayers(c);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].empty()) continue;
    const std::string name = LayerTitle(i);
    svg += "<g class=\"layer\" id=\"layer-" + name.substr(0, 3) + "\">\n<title>" + name +
           "</title>\n" + layers[i] + "</g>\n";
  }
  c.Out.clear();
  DrawPicked(c);
  if (!c.Out.empty()) svg += "<g class=\"picked\" id=\"picked\">\n" + c.Out + "</g>\n";
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: jww2svg IN.TXT OUT.svg [TITLE]\n", stderr);
    return 2;
  }
  ResetJwwData();
  if (!LoadJwwFile(argv[1])) {
    std::fprintf(stderr, "jww2svg: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string svg = Picture(argc == 4 ? argv[3] : nullptr);
  FreeJwwData();

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
  out.close();
  if (out.fail()) {
    std::fprintf(stderr, "jww2svg: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
