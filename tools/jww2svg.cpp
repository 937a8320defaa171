// Draws the line elements of an exchange file as an SVG picture.
//
//   jww2svg IN.TXT OUT.svg [TITLE]
//
// The drawing's y axis points up, the picture's down, so y is mirrored. The stroke
// is a fixed fraction of the picture's size, so any scale of drawing looks alike.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "JwwGaibu/JwwGaibu.h"
#include "MyFunc/MyFunc.h"

namespace {

std::string EscapeXml(const std::string& text) {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: jww2svg IN.TXT OUT.svg [TITLE]\n", stderr);
    return 2;
  }
  JwwGaibu::ResetJwwData();
  if (!JwwGaibu::LoadJwwFile(argv[1])) {
    std::fprintf(stderr, "jww2svg: cannot read %s\n", argv[1]);
    return 1;
  }
  const auto& lines = JwwGaibu::EntLines;
  double minX = 0, minY = 0, maxX = 1, maxY = 1;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    const auto& l = lines[i];
    if (i == 0) {
      minX = maxX = l.X1;
      minY = maxY = l.Y1;
    }
    minX = std::min({minX, l.X1, l.X2});
    maxX = std::max({maxX, l.X1, l.X2});
    minY = std::min({minY, l.Y1, l.Y2});
    maxY = std::max({maxY, l.Y1, l.Y2});
  }
  const double size = std::max({maxX - minX, maxY - minY, 1e-9});
  const double margin = size * 0.04;
  const double w = maxX - minX + 2 * margin;
  const double h = maxY - minY + 2 * margin;
  using MyFunc::FloatText;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"360\" height=\"" +
         FloatText(std::max(1.0, 360.0 * h / w)) + "\" viewBox=\"0 0 " + FloatText(w) + " " +
         FloatText(h) + "\">\n";
  if (argc == 4) svg += "<title>" + EscapeXml(argv[3]) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fffbf0\"/>\n";
  svg += "<g stroke=\"#2f4f2f\" stroke-width=\"" + FloatText(size / 400) +
         "\" stroke-linecap=\"round\" fill=\"none\">\n";
  auto px = [&](double x) { return FloatText(x - minX + margin); };
  auto py = [&](double y) { return FloatText(maxY - y + margin); };
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    const auto& l = lines[i];
    svg += "<line x1=\"" + px(l.X1) + "\" y1=\"" + py(l.Y1) + "\" x2=\"" + px(l.X2) + "\" y2=\"" +
           py(l.Y2) + "\"/>\n";
  }
  svg += "</g>\n</svg>\n";
  JwwGaibu::FreeJwwData();

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
  out.close();
  if (out.fail()) {
    std::fprintf(stderr, "jww2svg: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
