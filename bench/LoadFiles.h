// The exchange files the loading benchmarks read: bare line segments only, and a mixed
// file (exponents, texts, picked points, attributes, circles, points, blocks, solids),
// made one line at a time so that a file of any size streams to disk.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "MyFunc/MyFunc.h"

namespace bench {

// Coordinates as a drawing holds them: whole millimetres, two decimals, and the full
// 15 digits of a computed value.
inline std::string Coordinate(std::mt19937_64& rng) {
  const double sign = rng() % 2 ? -1.0 : 1.0;
  switch (rng() % 3) {
    case 0:
      return MyFunc::FloatText(sign * static_cast<double>(rng() % 100000) / 7.0);
    case 1:
      return MyFunc::FloatText(sign * static_cast<double>(rng() % 1000000) / 100.0);
    default:
      return MyFunc::FloatText(sign * static_cast<double>(rng() % 5000));
  }
}

inline constexpr std::string_view kLinesHead = "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw1\r\n";
inline constexpr std::string_view kMixedHead =
    "hq\r\nhk 1\r\nhs 1 1 1 1 50 100 1 1 1 1 1 1 1 1 1 1\r\n";

// Four coordinates, one bare line segment.
inline void AppendBareLine(std::mt19937_64& rng, std::string& out) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += ' ';
    out += Coordinate(rng);
  }
  out += "\r\n";
}

// Half the lines bare segments, the rest the other forms and commands. `i`: the line's
// number, which alternates "z1" and "pl".
inline void AppendMixedLine(std::mt19937_64& rng, std::int64_t i, std::string& out) {
  auto num = [&] { return Coordinate(rng); };
  // Small and large magnitudes, which FloatText writes with an exponent.
  auto exponent = [&] {
    const double mantissa = static_cast<double>(rng() % 99999 + 1) / 1000.0;
    return MyFunc::FloatText(rng() % 2 ? mantissa * 1e-7 : mantissa * 1e17);
  };
  switch (rng() % 24) {
    case 0:
      out += "ci " + num() + " " + num() + " " + num();
      break;
    case 1:
      out += "ci " + num() + " " + num() + " " + num() + " 0 6.283 1 " + exponent();
      break;
    case 2:
      out += "ch " + num() + " " + num() + " 1 0 \"\x83\x65\x83\x4c\x83\x58\x83\x67 A-1";
      break;
    case 3:
      out += "cs " + num() + " " + num() + " 1 0 \"room " + std::to_string(rng() % 400);
      break;
    case 4:
      out += "pt " + num() + " " + num();
      break;
    case 5:
      out += "BL " + num() + " " + num() + " block_" + std::to_string(rng() % 50);
      break;
    case 6:
      out += "sl " + num() + " " + num() + " 10 0 10 10 0 10";
      break;
    case 7:
      out += "sc " + num() + " " + num() + " 3 0 6.283 1 0 2";
      break;
    case 8:
      out +=
          "hp" + std::to_string(rng() % 99 + 1) + (rng() % 2 ? "ln " : " ") + num() + " " + num();
      break;
    case 9:
      out += "lg" + std::string(1, "0123456789ABCDEF"[rng() % 16]);
      break;
    case 10:
      out += "ly" + std::string(1, "0123456789ABCDEF"[rng() % 16]) + " 0";
      break;
    case 11:
      out += "lc" + std::to_string(rng() % 9 + 1);
      break;
    case 12:
      out += "lw" + std::to_string(rng() % 5) + "\r\nlt" + std::to_string(rng() % 9 + 1);
      break;
    case 13:
      out += exponent() + " " + num() + " " + num() + " " + exponent();
      break;
    case 14:
      out += i % 2 ? "z1" : "pl";
      break;
    case 15:
      out += "cn" + std::to_string(rng() % 10 + 1);
      break;
    default:
      AppendBareLine(rng, out);
      return;
  }
  out += "\r\n";
}

// A whole file in memory: its head, then `lines` lines of the kind (mixed or not).
inline std::string MakeLoadFile(bool mixed, std::int64_t lines) {
  std::mt19937_64 rng(static_cast<std::uint64_t>(lines) + (mixed ? 1 : 0));
  std::string out(mixed ? kMixedHead : kLinesHead);
  for (std::int64_t i = 0; i < lines; ++i) {
    if (mixed) {
      AppendMixedLine(rng, i, out);
    } else {
      AppendBareLine(rng, out);
    }
  }
  return out;
}

}  // namespace bench
