// What the output buffer's lines have set so far, beside the reader's variables that
// the emitters share. A Need flag and CurAttr say what to write after ResetOutAttr; a
// read file leaves them at its last values, which the buffer's lines never set: a
// setting counts as written only once a line of this buffer wrote it, with the value
// it wrote, so an emitter after a read without ResetOutAttr still writes its command.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "JwwGaibu/JwwGaibu.h"

namespace JwwGaibu {

enum TJwwOutSetting : std::uint8_t {
  osLg,
  osLy,
  osLc,
  osLt,
  osLw,
  osTextType,   // "cn"
  osCustom,     // "cn0" with four values
  osTextColor,  // "cc"
  osFont,       // "cn$"
  osPenNo,      // "pn"
  osExtColor,   // "lc10" with a second token
  kOutSettings
};

// The custom text type ("cn0") the host starts with, for the reader and the writer.
inline constexpr TJwwTextType kCustomTextTypeDefault{2.0, 2.0, 0.0, 1};

struct TJwwOutState {
  std::uint32_t Written = 0;  // a bit per TJwwOutSetting
  std::array<std::int32_t, kOutSettings> Value{};
  bool PlOn = false;      // a "pl" of this buffer is in force
  std::int32_t PlNo = 0;  // the record's PlNo that "pl" began
  TJwwTextType Custom{};  // the values of "cn0" written last (osCustom)
  std::string Font;       // the name of "cn$" written last (osFont)
};
extern TJwwOutState OutState;

// Whether this buffer's lines set the setting to `value` last.
bool OutWrote(TJwwOutSetting s, std::int32_t value) noexcept;
// Notes that a line of this buffer set it to `value`.
void NoteOut(TJwwOutSetting s, std::int32_t value) noexcept;
// Forgets all of it: every setting pending, no polyline.
void ForgetOutState() noexcept;

}  // namespace JwwGaibu
