/* jwwgaibu.h: the exchange-file module for tools written in C, or in any language
 * that calls a C library (Python's ctypes, C#'s P/Invoke, VB.NET, ...).
 *
 * ONE DRAWING PER PROCESS. The module keeps one model for the whole process: the
 * header values, the picked points, the element lists and the output buffer are
 * module-level state, not an object. jww_load starts by putting all of it at its
 * defaults: a second load throws away everything of the first (its records, its texts
 * and any output buffered since), then reads the second file. Records and texts already
 * copied out stay the caller's. There are no locks: call from one thread at a time (the
 * simplest: always the same one); no call may run while another is running.
 *
 * Calls: every function uses the JWW_CALL convention (__cdecl on 32-bit Windows, the
 * platform's only one elsewhere) and returns an int result code (JWW_OK, ...) unless
 * it says otherwise. Nothing is allocated for the caller: records and texts are copied
 * into the caller's memory. No bad argument crashes: a null pointer is JWW_NULL_POINTER,
 * a buffer too small JWW_SHORT_BUFFER, a kind outside its range JWW_BAD_KIND, an index
 * outside its list JWW_BAD_INDEX; nothing is written then, except a text's length.
 *
 * Texts: the module keeps the file's bytes (code page 932). Each text comes as UTF-8
 * (JWW_UTF8; a byte that does not convert becomes U+FFFD) or as those bytes
 * (JWW_BYTES), always followed by a 0 byte. Emitters take UTF-8.
 *
 * Records: plain structs of int32_t and double, every double at an offset that is a
 * multiple of 8 and padding spelled out as Reserved fields (always 0), so the layout is
 * the same for every compiler and for x64 and x86; the sizes are in the comments. */
#ifndef JWWGAIBU_H
#define JWWGAIBU_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define JWW_CALL __cdecl
#if defined(JWW_BUILDING)
#define JWW_API __declspec(dllexport)
#else
#define JWW_API __declspec(dllimport)
#endif
#else
#define JWW_CALL
#if defined(JWW_BUILDING)
#define JWW_API __attribute__((visibility("default")))
#else
#define JWW_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version --------------------------------------------------------------------- */

#define JWW_VERSION_MAJOR 1
#define JWW_VERSION_MINOR 0
#define JWW_VERSION_PATCH 0
/* major * 10000 + minor * 100 + patch */
#define JWW_VERSION_NUMBER 10000
#define JWW_VERSION_STRING "1.0.0"

/* The library's own version (which may be newer than the header the caller built
 * with): JWW_VERSION_NUMBER's form, and JWW_VERSION_STRING's (a static text). */
JWW_API int JWW_CALL jww_version_number(void);
JWW_API const char* JWW_CALL jww_version(void);

/* ---- Result codes ---------------------------------------------------------------- */

enum {
  JWW_OK = 0,
  /* Emitters: written, with a note. */
  JWW_TEXT_CUT = 1,  /* the text cut at a character boundary to fit a line of 255 bytes */
  JWW_FONT_KEPT = 2, /* jww_out_stored: written in the font in force */
  /* jww_load */
  JWW_NO_FILE = 10,     /* nothing at the path */
  JWW_LOAD_FAILED = 11, /* the file could not be read whole */
  JWW_LOAD_IN_USE = 12, /* another program kept it from being opened; nothing was read */
  JWW_NOT_A_FILE = 13,  /* a folder, pipe or device at the name; nothing was read */
  /* jww_save */
  JWW_NO_SPACE = 20,     /* the drive is full, or a file-size limit was reached */
  JWW_NOT_WRITABLE = 21, /* neither a new file nor the file itself may be written there */
  JWW_SAVE_IN_USE = 22,  /* another program kept the file from being replaced */
  JWW_SAVE_FAILED = 23,  /* anything else (a folder at the name, a missing folder, ...) */
  JWW_PART_WRITTEN = 24, /* the path holds a cut file that could not be removed */
  /* Emitters: nothing written. */
  JWW_DROPPED = 30,       /* jww_out_line: a segment shorter than 1e-8 both ways */
  JWW_NOT_FINITE = 31,    /* a number is infinite or not a number */
  JWW_QUOTE_END = 32,     /* the text is empty or ends with a double quote */
  JWW_BAD_BYTE = 33,      /* a text or name holds a byte the reader drops or splits at */
  JWW_TOO_LONG = 34,      /* a block name or font that does not fit a line */
  JWW_BAD_TEXT_KIND = 35, /* a text kind outside 0 to 9 */
  /* Texts from UTF-8 */
  JWW_NO_CP932_FORM = 40, /* a character code page 932 has no form for */
  JWW_NOT_UTF8 = 41,      /* bytes that are no UTF-8 (a text or a path) */
  /* Arguments and the system */
  JWW_NULL_POINTER = 50,
  JWW_SHORT_BUFFER = 51,
  JWW_BAD_KIND = 52,
  JWW_BAD_INDEX = 53,
  JWW_BAD_FIELD = 54, /* a text field the kind has not, or an unknown form or language */
  JWW_NO_MEMORY = 55,
  JWW_NO_PATH = 56, /* the system cannot tell where the running program lies */
  JWW_INTERNAL = 57 /* anything else that went wrong inside */
};
/* An emitter's result that means its line was written. */
#define JWW_WROTE(rc) ((rc) == JWW_OK || (rc) == JWW_TEXT_CUT || (rc) == JWW_FONT_KEPT)

enum { JWW_ENGLISH = 0, JWW_JAPANESE = 1 };
/* The result's name for people, as a static UTF-8 text ("read to its end",
 * "読み終えました", ...); never null: an unknown code or language has a text too. */
JWW_API const char* JWW_CALL jww_result_text(int rc, int language);

/* ---- Kinds and records ----------------------------------------------------------- */

/* Kind 0 is the element order; 1 to 15 are the element lists. */
enum {
  JWW_ORDER = 0,
  JWW_LINE = 1,
  JWW_CIRCLE = 2,
  JWW_ARC = 3,
  JWW_TEXT = 4,
  JWW_POINT = 5,
  JWW_POINT_EX = 6,
  JWW_LINE_TEXT = 7,
  JWW_BLOCK = 8,
  JWW_SOLID2 = 9,
  JWW_SOLID3 = 10,
  JWW_SOLID4 = 11,
  JWW_SC = 12,
  JWW_SE = 13,
  JWW_SO = 14,
  JWW_SG = 15
};
#define JWW_KIND_COUNT 15

typedef struct JwwHead { /* 32 bytes */
  int32_t PickNo, Lg, Ly, Lc, Lt, Lw;
  int32_t ZFlags; /* the "z1".."z5" marks seen since the last element */
  int32_t Reserved;
} JwwHead;

typedef struct JwwRef { /* kind 0, 8 bytes: an entry of the element order */
  int32_t Kind;         /* 1 to 15 */
  int32_t Index;        /* position in the list of that kind */
} JwwRef;

typedef struct JwwLine { /* kind 1, 72 bytes */
  JwwHead Head;
  int32_t PlNo; /* the polyline's number, 0 outside one */
  int32_t Reserved;
  double X1, Y1, X2, Y2; /* offset 40 */
} JwwLine;

typedef struct JwwCircle { /* kind 2, 56 bytes */
  JwwHead Head;
  double Num1, Num2, Num3;
} JwwCircle;

typedef struct JwwArc { /* kind 3, 88 bytes */
  JwwHead Head;
  double Num1, Num2, Num3, Num4, Num5, Num6, Num7;
} JwwArc;

typedef struct JwwText { /* kind 4, 112 bytes; its texts by jww_record_text */
  JwwHead Head;
  int32_t TextKind, TextColor, TypeNo;
  int32_t FontLength, TextLength; /* in the file's bytes */
  int32_t Reserved;
  double Width, Height, Spacing; /* offset 56 */
  double Num1, Num2, Num3, Num4;
} JwwText;

typedef struct JwwPoint { /* kind 5, 48 bytes; Head.Lc is the pen number */
  JwwHead Head;
  double Num1, Num2;
} JwwPoint;

typedef struct JwwPointEx { /* kind 6, 72 bytes */
  JwwHead Head;
  double Num1, Num2, Num3, Num4;
  int32_t Int5; /* offset 64 */
  int32_t Reserved;
} JwwPointEx;

typedef struct JwwLineText { /* kind 7, 216 bytes: a line and a text in one element */
  JwwHead Head;
  JwwLine LinePart; /* offset 32 */
  JwwText TextPart; /* offset 104 */
} JwwLineText;

typedef struct JwwBlock { /* kind 8, 56 bytes; its name by jww_record_text */
  JwwHead Head;
  double Num1, Num2;
  int32_t NameLength; /* offset 48, in the file's bytes */
  int32_t Reserved;
} JwwBlock;

typedef struct JwwSolid2 { /* kind 9, 72 bytes */
  JwwHead Head;
  int32_t Color, Reserved;
  double X1, Y1, X2, Y2; /* offset 40 */
} JwwSolid2;

typedef struct JwwSolid3 { /* kind 10, 88 bytes */
  JwwHead Head;
  int32_t Color, Reserved;
  double X1, Y1, X2, Y2, X3, Y3;
} JwwSolid3;

typedef struct JwwSolid4 { /* kind 11, 104 bytes */
  JwwHead Head;
  int32_t Color, Reserved;
  double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
} JwwSolid4;

typedef struct JwwSc { /* kinds 12 ("sc") and 13 ("se"), 104 bytes */
  JwwHead Head;
  int32_t Color, Reserved;
  double Num1, Num2, Num3, Num4, Num5, Num6, Num7; /* offset 40 */
  int32_t Int8;                                    /* offset 96 */
  int32_t Reserved2;
} JwwSc;
typedef JwwSc JwwSe;

typedef struct JwwSo { /* kinds 14 ("so") and 15 ("sg"), 104 bytes */
  JwwHead Head;
  int32_t Color, Reserved;
  double Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8; /* offset 40 */
} JwwSo;
typedef JwwSo JwwSg;

/* The size of kind's record (JwwRef for 0, JwwLine for 1, ...); 0 outside 0 to 15. */
JWW_API size_t JWW_CALL jww_record_size(int kind);

/* The count of the kind's list into *count. */
JWW_API int JWW_CALL jww_count(int kind, int32_t* count);

/* Records first to first + count - 1 of the kind's list, copied into out, which holds
 * out_size bytes: at least count * jww_record_size(kind) (JWW_SHORT_BUFFER). The range
 * must lie in the list (JWW_BAD_INDEX); out may be null when count is 0. */
JWW_API int JWW_CALL jww_records(int kind, int32_t first, int32_t count, void* out,
                                 size_t out_size);

/* Text forms and the record texts. */
enum { JWW_UTF8 = 0, JWW_BYTES = 1 };
enum { JWW_FIELD_TEXT = 0, JWW_FIELD_FONT = 1, JWW_FIELD_NAME = 2 };

/* A text of record `index` of the kind's list: its text or font (JWW_TEXT and
 * JWW_LINE_TEXT), a block's name (JWW_BLOCK); another field is JWW_BAD_FIELD. The text
 * in `form` and a 0 byte go into buf (size bytes); *length gets its length without the
 * 0 byte, also when buf is too small (JWW_SHORT_BUFFER), so a caller may ask with a
 * null buf and a size of 0 first. length may be null. */
JWW_API int JWW_CALL jww_record_text(int kind, int32_t index, int field, int form, char* buf,
                                     size_t size, size_t* length);

/* ---- Header values, first-seen attributes, picked points --------------------------- */

typedef struct JwwTextType { /* 32 bytes */
  double Width, Height, Spacing;
  int32_t Color, Reserved;
} JwwTextType;

typedef struct JwwHeader { /* 1632 bytes */
  double HkValue;
  double HsScales[16];       /* offset 8 */
  double HzsValues[2];       /* offset 136 */
  double HnValues[4];        /* offset 152 */
  JwwTextType TextTypes[11]; /* offset 184; entries 1 to 10, entry 0 unused */
  int32_t BzFlag;            /* offset 536; 0 or 1 */
  int32_t HpCount;           /* "hp" lines stored (a slot given twice counts twice) */
  int32_t LgValues[16];      /* offset 544 */
  int32_t LyValues[256];     /* offset 608; group * 16 + layer */
} JwwHeader;

typedef struct JwwFirst { /* 56 bytes: the values the first command of each kind set */
  int32_t Lg, Ly, Lc, Lt, Lw;
  int32_t TextType;           /* offset 20 */
  JwwTextType CustomTextType; /* offset 24 */
} JwwFirst;

typedef struct JwwPicked { /* 24 bytes */
  int32_t Picked;          /* 1 when an "hp" line filled the slot */
  int32_t PickKind;        /* 0 plain, 1 "-", 2 "ln", 3 "ci", 4 "ch" */
  double X, Y;             /* offset 8 */
} JwwPicked;

/* Each copies into *out, which holds size bytes: at least the struct's size. */
JWW_API int JWW_CALL jww_header(JwwHeader* out, size_t size);
JWW_API int JWW_CALL jww_first(JwwFirst* out, size_t size);
/* Slot 0 to 99 ("hp" fills 1 to 99; JWW_BAD_INDEX outside). */
JWW_API int JWW_CALL jww_picked(int32_t slot, JwwPicked* out, size_t size);

/* The header's texts, as jww_record_text gives them: the "file=" name, the first font,
 * a layer group's name (index 0 to 15) or a layer's (index 0 to 255, group * 16 + layer). */
enum { JWW_FILE_NAME = 0, JWW_FIRST_FONT = 1, JWW_GROUP_NAME = 2, JWW_LAYER_NAME = 3 };
JWW_API int JWW_CALL jww_header_text(int which, int32_t index, int form, char* buf, size_t size,
                                     size_t* length);

/* ---- Loading, the output buffer and saving ------------------------------------------- */

/* Puts the whole model at its defaults (what jww_load does first), for a tool that
 * writes without reading; and gives all its storage back. */
JWW_API int JWW_CALL jww_reset(void);
JWW_API int JWW_CALL jww_free(void);

/* Puts the model at its defaults, then reads the file at the UTF-8 path. JWW_OK when
 * it was read to its end; a part read stays in the model whatever the result. */
JWW_API int JWW_CALL jww_load(const char* path);
/* Writes the output buffer to the file, replacing it whole. The buffer stays. */
JWW_API int JWW_CALL jww_save(const char* path);
#ifdef _WIN32
/* The same with a UTF-16 path. */
JWW_API int JWW_CALL jww_load_w(const wchar_t* path);
JWW_API int JWW_CALL jww_save_w(const wchar_t* path);
#endif

/* "JWC_TEMP.TXT" in the folder of the running program (python.exe's for a script), as
 * UTF-8 into buf like jww_record_text; JWW_NO_PATH when the system cannot tell. */
JWW_API int JWW_CALL jww_exchange_path(char* buf, size_t size, size_t* length);
#ifdef _WIN32
/* The same in UTF-16: size and *length count wchar_t units. */
JWW_API int JWW_CALL jww_exchange_path_w(wchar_t* buf, size_t size, size_t* length);
#endif

/* The number of lines in the output buffer. */
JWW_API int JWW_CALL jww_out_count(int32_t* count);

/* ---- Emitters ------------------------------------------------------------------------ */
/* Each appends lines to the output buffer. The attribute emitters write a command only
 * when it is pending (after jww_reset_out_attr) or its value changed; the element
 * emitters write one element in the attributes written last. */

/* The `mode` of jww_out_pen_color and jww_out_line_type. */
enum {
  JWW_AS_IS = 0, /* the host's own number */
  JWW_MAPPED = 1 /* 1 to 9 as they are, 10 on mapped; 0 or less the first-seen value */
};

JWW_API int JWW_CALL jww_reset_out_attr(void);
JWW_API int JWW_CALL jww_out_layer_group(int32_t group);
JWW_API int JWW_CALL jww_out_layer(int32_t layer);
JWW_API int JWW_CALL jww_out_pen_color(int32_t color, int32_t mode);
JWW_API int JWW_CALL jww_out_line_type(int32_t line_type, int32_t mode);
JWW_API int JWW_CALL jww_out_line_width(int32_t width);
/* The host's numbers for the short numbering of JWW_MAPPED (a value, not a code). */
JWW_API int32_t JWW_CALL jww_map_pen_color(int32_t color);
JWW_API int32_t JWW_CALL jww_map_line_type(int32_t line_type);

/* A segment; JWW_DROPPED when shorter than 1e-8 both ways, JWW_NOT_FINITE. */
JWW_API int JWW_CALL jww_out_line(double x1, double y1, double x2, double y2);
/* A segment whatever its length. */
JWW_API int JWW_CALL jww_out_segment(double x1, double y1, double x2, double y2);
JWW_API int JWW_CALL jww_out_circle(double x, double y, double r);
/* nums: 7 numbers in the arc record's order. */
JWW_API int JWW_CALL jww_out_arc(const double* nums);
/* A text (text_kind 0 to 9: "ch", "cv", "cs", ...): nums are 4 numbers, text UTF-8. */
JWW_API int JWW_CALL jww_out_text(int32_t text_kind, const double* nums, const char* text);
JWW_API int JWW_CALL jww_out_point(double x, double y);
JWW_API int JWW_CALL jww_out_point_ex(const double* nums, int32_t int5);
/* A line and its text: line holds x1 y1 x2 y2, nums the text's 4 numbers. */
JWW_API int JWW_CALL jww_out_line_text(const double* line, const double* nums, const char* text);
/* A block insertion; the name (UTF-8) is one token. */
JWW_API int JWW_CALL jww_out_block(double x, double y, const char* name);
/* A solid of 2, 3 or 4 corners (JWW_BAD_INDEX otherwise): x and y of each in turn. */
JWW_API int JWW_CALL jww_out_solid(const double* corners, int32_t corner_count);
/* nums: 7 numbers for "sc" and "se", 8 for "so" and "sg". */
JWW_API int JWW_CALL jww_out_sc(const double* nums, int32_t int8);
JWW_API int JWW_CALL jww_out_se(const double* nums, int32_t int8);
JWW_API int JWW_CALL jww_out_so(const double* nums);
JWW_API int JWW_CALL jww_out_sg(const double* nums);
/* Record `index` of the kind's list (1 to 15) written back as the reader would store
 * it again: the attribute commands its head and fields carry, then its element. */
JWW_API int JWW_CALL jww_out_stored(int kind, int32_t index);

/* A record of the caller's (record holds size bytes, at least the kind's struct) written
 * back the same way, as if stored: a copy of one read and changed, say. Its texts as
 * UTF-8: text is a text's (JWW_TEXT, JWW_LINE_TEXT) or a block's name (JWW_BLOCK), and
 * must not be null for those kinds; font a text's font, or null for the current one.
 * Other kinds ignore both; the struct's length fields are not read. */
JWW_API int JWW_CALL jww_out_record(int kind, const void* record, size_t size, const char* text,
                                    const char* font);

#ifdef __cplusplus
}
#endif

#endif /* JWWGAIBU_H */
