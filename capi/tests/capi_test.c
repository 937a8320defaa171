/* The C interface as a C program sees it: the records' layout, the reading of a whole
 * host file, every bad argument answered with its code, the emitters and a save read
 * back. Usage: capi_test SAMPLE-HOST-FILE WORK-FOLDER (both as the program's system
 * writes paths). Prints each failure and exits 1 on any. */
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "jwwgaibu.h"

/* The layout that the bindings of other languages repeat: the same on every target. */
#define LAYOUT(type, size) _Static_assert(sizeof(type) == (size), #type " size");
/* A wrong size stops the compile, so no run is needed to notice a moved field. JwwHeader, for one,
   adds up as 8 + 128 + 16 + 32 = 184 bytes up to TextTypes, 11 * 32 = 352 more up to BzFlag at
   536, two int32_t up to 544, then 64 and 1024 for the layer values: 1632. JwwSe and JwwSg have no
   entry because they are typedefs of JwwSc and JwwSo. The macro brings its own semicolon, so the
   uses go without one. */
LAYOUT(JwwHead, 32)
LAYOUT(JwwRef, 8)
LAYOUT(JwwLine, 72)
LAYOUT(JwwCircle, 56)
LAYOUT(JwwArc, 88)
LAYOUT(JwwText, 112)
LAYOUT(JwwPoint, 48)
LAYOUT(JwwPointEx, 72)
LAYOUT(JwwLineText, 216)
LAYOUT(JwwBlock, 56)
LAYOUT(JwwSolid2, 72)
LAYOUT(JwwSolid3, 88)
LAYOUT(JwwSolid4, 104)
LAYOUT(JwwSc, 104)
LAYOUT(JwwSo, 104)
LAYOUT(JwwTextType, 32)
LAYOUT(JwwHeader, 1632)
LAYOUT(JwwFirst, 56)
LAYOUT(JwwPicked, 24)
#define AT(type, field, offset) \
  _Static_assert(offsetof(type, field) == (offset), #type "." #field " offset");
AT(JwwHead, ZFlags, 24)
AT(JwwLine, PlNo, 32)
AT(JwwLine, X1, 40)
AT(JwwLine, Y2, 64)
AT(JwwCircle, Num1, 32)
AT(JwwText, TextKind, 32)
AT(JwwText, FontLength, 44)
AT(JwwText, TextLength, 48)
AT(JwwText, Width, 56)
AT(JwwText, Num4, 104)
AT(JwwPointEx, Int5, 64)
AT(JwwLineText, LinePart, 32)
AT(JwwLineText, TextPart, 104)
AT(JwwBlock, NameLength, 48)
AT(JwwSolid2, X1, 40)
AT(JwwSc, Num1, 40)
AT(JwwSc, Int8, 96)
AT(JwwSo, Num8, 96)
AT(JwwHeader, HsScales, 8)
AT(JwwHeader, HzsValues, 136)
AT(JwwHeader, HnValues, 152)
AT(JwwHeader, TextTypes, 184)
AT(JwwHeader, BzFlag, 536)
AT(JwwHeader, HpCount, 540)
AT(JwwHeader, LgValues, 544)
AT(JwwHeader, LyValues, 608)
AT(JwwFirst, TextType, 20)
AT(JwwFirst, CustomTextType, 24)
AT(JwwPicked, X, 8)

static int failures = 0;

/* Counts a failure and goes on, so one run reports as many as it can; main turns the count into
   the exit code. The do/while (0) makes the macro a single statement, which lets it stand as the
   body of an if or a for without braces. */
#define EXPECT(cond)                                            \
  do {                                                          \
    if (!(cond)) {                                              \
      printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                               \
    }                                                           \
  } while (0)
/* The call is evaluated once, into rc_, because its text appears in the message too and many of
   the calls append lines or replace the model. The message shows the code's number and its English
   name beside the name of the wanted code. */
#define EXPECT_RC(call, want)                                                    \
  do {                                                                           \
    int rc_ = (call);                                                            \
    if (rc_ != (want)) {                                                         \
      printf("%s:%d: %s gave %d (%s), not %s\n", __FILE__, __LINE__, #call, rc_, \
             jww_result_text(rc_, JWW_ENGLISH), #want);                          \
      ++failures;                                                                \
    }                                                                            \
  } while (0)

/* Indexed by kind, so the order must follow the JWW_ORDER to JWW_SG enum: entry 0 is JwwRef, entry
   8 JwwBlock, entry 15 JwwSg. A new kind needs an entry here and in kSampleCounts, as loops up to
   JWW_KIND_COUNT index both. */
static const size_t kSizes[] = {
    sizeof(JwwRef),   sizeof(JwwLine),   sizeof(JwwCircle),  sizeof(JwwArc),
    sizeof(JwwText),  sizeof(JwwPoint),  sizeof(JwwPointEx), sizeof(JwwLineText),
    sizeof(JwwBlock), sizeof(JwwSolid2), sizeof(JwwSolid3),  sizeof(JwwSolid4),
    sizeof(JwwSc),    sizeof(JwwSe),     sizeof(JwwSo),      sizeof(JwwSg)};

/* What the sample host file holds, kind by kind (kind 0: the element order). */
static const int32_t kSampleCounts[] = {20, 4, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

/* Uses static values and texts, not the model, so it can run before anything is loaded. */
static void version_and_names(void) {
  int rc;
  /* Equality is asked for although a library may be newer than its header: here both come from the
     same build, so a version raised in one place alone fails. */
  EXPECT(jww_version_number() == JWW_VERSION_NUMBER);
  EXPECT(strcmp(jww_version(), JWW_VERSION_STRING) == 0);
  /* Guards the hand-written number against its three parts: 1 * 10000 + 0 * 100 + 0 = 10000. */
  EXPECT(JWW_VERSION_NUMBER ==
         JWW_VERSION_MAJOR * 10000 + JWW_VERSION_MINOR * 100 + JWW_VERSION_PATCH);
  /* Every code has a text of its own in both languages, and so has one that is none. */
  for (rc = -1; rc <= 60; ++rc) {
    const char* en = jww_result_text(rc, JWW_ENGLISH);
    const char* ja = jww_result_text(rc, JWW_JAPANESE);
    /* The range -1 to 60 also takes in the gaps between the groups of codes, such as 3 to 9, so
       the fallback for an unknown code is tried in both languages. The two texts must differ,
       which catches a Japanese entry left in English. */
    EXPECT(en != NULL && ja != NULL && en[0] != 0 && ja[0] != 0 && strcmp(en, ja) != 0);
  }
  EXPECT(strcmp(jww_result_text(JWW_NO_FILE, JWW_ENGLISH), "no file at the name") == 0);
  EXPECT(strcmp(jww_result_text(JWW_TEXT_CUT, JWW_ENGLISH),
                "written, the text cut to fit a line") == 0);
  EXPECT(strcmp(jww_result_text(JWW_PART_WRITTEN, JWW_ENGLISH),
                "the write failed part-way and left a cut file") == 0);
  EXPECT(strcmp(jww_result_text(JWW_NO_FILE, JWW_JAPANESE), "ファイルがありません") == 0);
  /* An unknown language falls back to the English text. */
  EXPECT(strcmp(jww_result_text(JWW_NO_FILE, 7), "no file at the name") == 0);
  EXPECT(strcmp(jww_result_text(999, JWW_ENGLISH), "an unknown result code") == 0);
  EXPECT(JWW_WROTE(JWW_OK) && JWW_WROTE(JWW_TEXT_CUT) && JWW_WROTE(JWW_FONT_KEPT) &&
         !JWW_WROTE(JWW_DROPPED));
}

/* Loads the sample and compares it with values fixed here, so a change to the sample file means a
   change to kSampleCounts and to the numbers below. It leaves the sample loaded and the output
   buffer empty, and bad_arguments starts from that state. */
static void reads_the_sample(const char* sample) {
  int kind;
  /* Starts at -1, a value no entry of kSampleCounts has, so a count that was never written cannot
     pass for a right one. */
  int32_t n = -1;
  JwwLine lines[4];
  JwwText texts[3];
  JwwLineText msg;
  JwwBlock block;
  /* The array lengths repeat kSampleCounts: 4 lines, 3 texts, 20 order entries. The calls below
     pass sizeof of the whole array as the buffer size, so a shorter array would be answered with
     JWW_SHORT_BUFFER. */
  JwwRef order[20];
  JwwHeader h;
  JwwFirst f;
  JwwPicked p;
  char buf[64];
  size_t len = 0;

  EXPECT_RC(jww_load(sample), JWW_OK);
  for (kind = 0; kind <= JWW_KIND_COUNT; ++kind) {
    EXPECT(jww_record_size(kind) == kSizes[kind]);
    EXPECT_RC(jww_count(kind, &n), JWW_OK);
    /* The order list has one entry for each element, so entry 0 is the sum of the others: 4 + 1 +
       1 + 3 and one each for the 11 kinds from 5 to 15 make 20. */
    EXPECT(n == kSampleCounts[kind]);
  }
  EXPECT_RC(jww_records(JWW_ORDER, 0, 20, order, sizeof order), JWW_OK);
  EXPECT(order[0].Kind == JWW_LINE && order[0].Index == 0 && order[19].Kind == JWW_TEXT);

  EXPECT_RC(jww_records(JWW_LINE, 0, 4, lines, sizeof lines), JWW_OK);
  /* Comparing doubles with == is right here, as whole numbers of this size are held exactly. The
     Reserved fields are checked because callers may count on them being 0. */
  EXPECT(lines[0].X2 == 10000 && lines[0].PlNo == 0 && lines[0].Head.Lg == 0 &&
         lines[0].Head.Reserved == 0 && lines[0].Reserved == 0);
  EXPECT(lines[2].X1 == 5000 && lines[2].Y2 == 3000 && lines[2].PlNo == 1);
  /* A range from the middle, into memory that is not aligned for the record. */
  {
    /* One byte more than two records, 2 * 72 + 1 = 145. Starting at raw + 1 leaves exactly the 144
       bytes needed, at an address a JwwLine need not be able to live at. */
    unsigned char raw[2 * sizeof(JwwLine) + 1];
    JwwLine second;
    EXPECT_RC(jww_records(JWW_LINE, 1, 2, raw + 1, sizeof raw - 1), JWW_OK);
    memcpy(&second, raw + 1 + sizeof(JwwLine), sizeof second);
    EXPECT(second.X1 == 5000 && second.Y1 == 0 && second.Y2 == 3000);
  }

  EXPECT_RC(jww_records(JWW_TEXT, 0, 3, texts, sizeof texts), JWW_OK);
  /* TextLength counts the file's code page 932 bytes: three kanji of 2 bytes, a space and the 8
     characters of ROOM-101 make 6 + 1 + 8 = 15. */
  EXPECT(texts[0].TextKind == 0 && texts[0].Num1 == 1000 && texts[0].TextLength == 15);
  EXPECT_RC(jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, buf, sizeof buf, &len), JWW_OK);
  /* The literal must reach the program as UTF-8, so this source has to be saved and compiled with
     UTF-8 strings. In that form the same text is 3 * 3 + 9 = 18 bytes long, not 15. */
  EXPECT(strcmp(buf, "事務室 ROOM-101") == 0 && len == strlen(buf));
  EXPECT_RC(jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, JWW_BYTES, buf, sizeof buf, &len), JWW_OK);
  /* Compares 16 bytes, the 15 of the text and its closing 0. The space after \xba also ends that
     escape, which would otherwise take in any hex digit that followed. */
  EXPECT(len == 15 && memcmp(buf, "\x8e\x96\x96\xb1\x8e\xba ROOM-101", 16) == 0);
  EXPECT_RC(jww_record_text(JWW_TEXT, 0, JWW_FIELD_FONT, JWW_UTF8, buf, sizeof buf, &len), JWW_OK);
  EXPECT(strcmp(buf, "ＭＳ明朝") == 0);
  /* Asked for its length first, then given exactly that and its 0 byte. */
  EXPECT_RC(jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, NULL, 0, &len),
            JWW_SHORT_BUFFER);
  /* The length is reported even though the call was refused, and it leaves out the 0 byte; the
     next call therefore passes len + 1, here 19, and shows that a null length pointer is accepted. */
  EXPECT(len == strlen("事務室 ROOM-101"));
  EXPECT_RC(jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, buf, len + 1, NULL), JWW_OK);

  EXPECT_RC(jww_records(JWW_LINE_TEXT, 0, 1, &msg, sizeof msg), JWW_OK);
  EXPECT(msg.LinePart.X1 == 1000 && msg.LinePart.X2 == 2000 && msg.TextPart.Num1 == 2000);
  EXPECT_RC(jww_record_text(JWW_LINE_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, buf, sizeof buf, &len),
            JWW_OK);
  EXPECT(strcmp(buf, "引出線の注記") == 0);
  EXPECT_RC(jww_records(JWW_BLOCK, 0, 1, &block, sizeof block), JWW_OK);
  /* The name is one kanji of 2 bytes and 5 ASCII characters, so 7 in the file's bytes, while its
     UTF-8 form read below takes 8. */
  EXPECT(block.Num1 == 6000 && block.NameLength == 7);
  EXPECT_RC(jww_record_text(JWW_BLOCK, 0, JWW_FIELD_NAME, JWW_UTF8, buf, sizeof buf, &len), JWW_OK);
  EXPECT(strcmp(buf, "扉-W900") == 0);

  EXPECT_RC(jww_header(&h, sizeof h), JWW_OK);
  EXPECT(h.HsScales[0] == 1 && h.HsScales[1] == 50 && h.HzsValues[0] == 594 && h.BzFlag == 1 &&
         h.HnValues[2] == 1 && h.HpCount == 3 && h.TextTypes[10].Width == 10 &&
         h.TextTypes[3].Spacing == 0.5 && h.TextTypes[10].Color == 7);
  EXPECT_RC(jww_first(&f, sizeof f), JWW_OK);
  EXPECT(f.Lc == 2 && f.Lt == 1 && f.Lw == 0 && f.TextType == 3);
  EXPECT_RC(jww_picked(2, &p, sizeof p), JWW_OK);
  EXPECT(p.Picked == 1 && p.PickKind == 2 && p.X == 5000 && p.Y == 2000);
  EXPECT_RC(jww_picked(4, &p, sizeof p), JWW_OK);
  /* A slot that no "hp" line filled is not an error: the call answers JWW_OK and Picked tells the
     caller that the point holds nothing. Only a slot outside 0 to 99 gets JWW_BAD_INDEX. */
  EXPECT(p.Picked == 0);
  EXPECT_RC(jww_header_text(JWW_FILE_NAME, 0, JWW_UTF8, buf, sizeof buf, &len), JWW_OK);
  EXPECT(strcmp(buf, "D:\\Drawings\\plan.cad") == 0);
  EXPECT_RC(jww_header_text(JWW_GROUP_NAME, 0, JWW_UTF8, buf, sizeof buf, &len), JWW_OK);
  EXPECT(strcmp(buf, "基本") == 0);
  /* Layers are numbered through all groups, group * 16 + layer, so this is entry 18: layer 2 of
     group 1. */
  EXPECT_RC(jww_header_text(JWW_LAYER_NAME, 1 * 16 + 2, JWW_UTF8, buf, sizeof buf, &len), JWW_OK);
  EXPECT(strcmp(buf, "扉") == 0);
  EXPECT_RC(jww_header_text(JWW_FIRST_FONT, 0, JWW_UTF8, buf, sizeof buf, &len), JWW_OK);
  EXPECT(strcmp(buf, "ＭＳ明朝") == 0);
}

/* Every bad argument gives its code and changes nothing. */
static void bad_arguments(void) {
  JwwLine lines[4];
  JwwHeader h;
  JwwPicked p;
  int32_t n = 0;
  /* Deliberately smaller than the sample's first text, which needs 18 bytes and a 0 in UTF-8. */
  char buf[4];
  size_t len = 0;
  /* Eight numbers, as many as the longest argument taken here: a solid of 4 corners would read 8.
     The refused corner counts 1 and 5 must be turned down before the array is read, since 5
     corners would run past its end. */
  const double nums[8] = {0};
  /* The calls run while the array is being initialised, and C does not fix the order of those
     initialisers. A case therefore must not depend on what another one did; as refused calls
     change nothing, they do not. When adding a case, keep it to a call that leaves the model and
     the output buffer alone. */
  struct {
    int got, want;
    const char* what;
  } cases[] = {
      {jww_count(-1, &n), JWW_BAD_KIND, "count of kind -1"},
      {jww_count(16, &n), JWW_BAD_KIND, "count of kind 16"},
      {jww_count(JWW_LINE, NULL), JWW_NULL_POINTER, "count into null"},
      {jww_records(16, 0, 1, lines, sizeof lines), JWW_BAD_KIND, "records of kind 16"},
      {jww_records(JWW_LINE, 0, 5, lines, sizeof lines), JWW_BAD_INDEX, "records past the end"},
      {jww_records(JWW_LINE, -1, 1, lines, sizeof lines), JWW_BAD_INDEX, "records from -1"},
      {jww_records(JWW_LINE, 1, -1, lines, sizeof lines), JWW_BAD_INDEX, "a count of -1"},
      {jww_records(JWW_LINE, 3, INT32_MAX, lines, sizeof lines), JWW_BAD_INDEX, "a huge count"},
      {jww_records(JWW_LINE, 0, 4, lines, sizeof lines - 1), JWW_SHORT_BUFFER, "a short buffer"},
      {jww_records(JWW_LINE, 0, 2, NULL, 1000), JWW_NULL_POINTER, "records into null"},
      {jww_records(JWW_LINE, 4, 0, NULL, 0), JWW_OK, "no records into null"},
      {jww_record_text(JWW_LINE, 0, JWW_FIELD_TEXT, JWW_UTF8, buf, 4, &len), JWW_BAD_FIELD,
       "a line's text"},
      {jww_record_text(JWW_BLOCK, 0, JWW_FIELD_FONT, JWW_UTF8, buf, 4, &len), JWW_BAD_FIELD,
       "a block's font"},
      {jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, 9, buf, 4, &len), JWW_BAD_FIELD,
       "a form that is none"},
      {jww_record_text(JWW_TEXT, 3, JWW_FIELD_TEXT, JWW_UTF8, buf, 4, &len), JWW_BAD_INDEX,
       "the text past the end"},
      {jww_record_text(0, 0, JWW_FIELD_TEXT, JWW_UTF8, buf, 4, &len), JWW_BAD_FIELD,
       "an order entry's text"},
      {jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, buf, 4, &len), JWW_SHORT_BUFFER,
       "a text into 4 bytes"},
      {jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, NULL, 4, &len), JWW_NULL_POINTER,
       "a text into null"},
      {jww_header(NULL, sizeof h), JWW_NULL_POINTER, "the header into null"},
      {jww_header(&h, sizeof h - 1), JWW_SHORT_BUFFER, "the header into less"},
      {jww_first(NULL, 0), JWW_NULL_POINTER, "the first values into null"},
      {jww_picked(100, &p, sizeof p), JWW_BAD_INDEX, "slot 100"},
      {jww_picked(-1, &p, sizeof p), JWW_BAD_INDEX, "slot -1"},
      {jww_picked(1, &p, 8), JWW_SHORT_BUFFER, "a picked point into 8 bytes"},
      {jww_header_text(JWW_GROUP_NAME, 16, JWW_UTF8, buf, 4, &len), JWW_BAD_INDEX, "group 16"},
      {jww_header_text(JWW_LAYER_NAME, 256, JWW_UTF8, buf, 4, &len), JWW_BAD_INDEX, "layer 256"},
      {jww_header_text(9, 0, JWW_UTF8, buf, 4, &len), JWW_BAD_FIELD, "a header text that is none"},
      {jww_out_count(NULL), JWW_NULL_POINTER, "the out count into null"},
      {jww_exchange_path(buf, 1, &len), JWW_SHORT_BUFFER, "the exchange path into 1 byte"},
      {jww_load(NULL), JWW_NULL_POINTER, "load of null"},
      {jww_save(NULL), JWW_NULL_POINTER, "save to null"},
      {jww_out_arc(NULL), JWW_NULL_POINTER, "an arc of null"},
      {jww_out_point_ex(NULL, 0), JWW_NULL_POINTER, "a point of null"},
      {jww_out_sc(NULL, 0), JWW_NULL_POINTER, "sc of null"},
      {jww_out_se(NULL, 0), JWW_NULL_POINTER, "se of null"},
      {jww_out_so(NULL), JWW_NULL_POINTER, "so of null"},
      {jww_out_sg(NULL), JWW_NULL_POINTER, "sg of null"},
      {jww_out_solid(NULL, 3), JWW_NULL_POINTER, "a solid of null"},
      {jww_out_solid(nums, 5), JWW_BAD_INDEX, "a solid of 5 corners"},
      {jww_out_solid(nums, 1), JWW_BAD_INDEX, "a solid of 1 corner"},
      {jww_out_text(0, NULL, "a"), JWW_NULL_POINTER, "a text's numbers null"},
      {jww_out_text(0, nums, NULL), JWW_NULL_POINTER, "a text null"},
      {jww_out_text(0, nums, "\xff"), JWW_NOT_UTF8, "a text not UTF-8"},
      {jww_out_text(0, nums, "\xf0\x9f\x98\x80"), JWW_NO_CP932_FORM, "a text without a form"},
      {jww_out_text(10, nums, "a"), JWW_BAD_TEXT_KIND, "text kind 10"},
      {jww_out_line_text(NULL, nums, "a"), JWW_NULL_POINTER, "a line-text's line null"},
      {jww_out_line_text(nums, nums, NULL), JWW_NULL_POINTER, "a line-text's text null"},
      {jww_out_block(0, 0, NULL), JWW_NULL_POINTER, "a block's name null"},
      {jww_out_stored(0, 0), JWW_BAD_KIND, "an order entry written"},
      {jww_out_stored(16, 0), JWW_BAD_KIND, "kind 16 written"},
      {jww_out_stored(JWW_LINE, 4), JWW_BAD_INDEX, "a line past the end written"},
  };
  size_t i;
  /* The calls have already been made; this only compares the stored codes. The message names the
     case by its own words, because the line number here would be the same for each. */
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    if (cases[i].got != cases[i].want) {
      printf("bad argument, %s: gave %d (%s), not %d\n", cases[i].what, cases[i].got,
             jww_result_text(cases[i].got, JWW_ENGLISH), cases[i].want);
      ++failures;
    }
  }
  EXPECT(jww_record_size(-1) == 0 && jww_record_size(16) == 0);
  /* None of them wrote a line. */
  EXPECT_RC(jww_out_count(&n), JWW_OK);
  /* Holds only because the buffer was empty to begin with: jww_load cleared it in reads_the_sample
     and nothing was emitted since. */
  EXPECT(n == 0);
}

/* The file a save wrote, its bytes, into buf (0-terminated). */
static size_t read_file(const char* path, char* buf, size_t size) {
  /* Binary mode keeps the \r\n pairs as they are; in text mode Windows would turn them into \n and
     the byte comparison in writes_and_saves would fail. */
  FILE* f = fopen(path, "rb");
  size_t n;
  /* A file that cannot be opened and an empty one both give 0, which is why the caller asks for
     more than 0. */
  if (f == NULL) return 0;
  /* One byte is held back for the closing 0, so size must be at least 1 and a file longer than
     size - 1 bytes is cut. */
  n = fread(buf, 1, size - 1, f);
  fclose(f);
  buf[n] = 0;
  return n;
}

/* Runs each emitter once or more, checks the count and the first bytes of the saved file, then
   takes the elements through two rounds of save and load. A save has to come before the next load,
   because jww_load throws the output buffer away. It ends with jww_free, so whatever runs
   afterwards must load or emit for itself. */
static void writes_and_saves(const char* work) {
  char path[1024], back[4096];
  const double arc[7] = {1, 2, 3, 4, 5, 6, 7};
  const double four[4] = {10, 20, 1, 0};
  const double seg[4] = {0, 0, 100, 0};
  const double corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const double eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int32_t n = 0;
  snprintf(path, sizeof path, "%s/out.txt", work);

  EXPECT_RC(jww_reset(), JWW_OK);
  /* Makes the attributes pending, so the five commands that follow are written even where a value
     equals the default, such as the line width 0. */
  EXPECT_RC(jww_reset_out_attr(), JWW_OK);
  EXPECT_RC(jww_out_layer_group(2), JWW_OK);
  /* The layer goes into the file as one hexadecimal digit: 10 becomes the lyA compared below. */
  EXPECT_RC(jww_out_layer(10), JWW_OK);
  EXPECT_RC(jww_out_pen_color(5, JWW_AS_IS), JWW_OK);
  EXPECT_RC(jww_out_line_type(2, JWW_AS_IS), JWW_OK);
  EXPECT_RC(jww_out_line_width(0), JWW_OK);
  EXPECT_RC(jww_out_line(0, 0, 100.5, -20), JWW_OK);
  /* Both ends are the same point, so nothing is written; neither this call nor the infinite one
     after it adds to the line count. */
  EXPECT_RC(jww_out_line(1, 1, 1, 1), JWW_DROPPED);
  EXPECT_RC(jww_out_line(1, 1, INFINITY, 1), JWW_NOT_FINITE);
  /* The same zero-length segment is accepted here, so the file holds two lines when it is read
     back. */
  EXPECT_RC(jww_out_segment(1, 1, 1, 1), JWW_OK);
  EXPECT_RC(jww_out_circle(0, 0, 5), JWW_OK);
  EXPECT_RC(jww_out_arc(arc), JWW_OK);
  EXPECT_RC(jww_out_text(0, four, "注記 A"), JWW_OK);
  EXPECT_RC(jww_out_point(3, 4), JWW_OK);
  EXPECT_RC(jww_out_point_ex(four, 1), JWW_OK);
  EXPECT_RC(jww_out_line_text(seg, four, "寸法"), JWW_OK);
  EXPECT_RC(jww_out_block(5, 6, "扉"), JWW_OK);
  /* The three calls share one array and each reads its first 2 * corner_count numbers: 4, 6 and
     then all 8. */
  EXPECT_RC(jww_out_solid(corners, 2), JWW_OK);
  EXPECT_RC(jww_out_solid(corners, 3), JWW_OK);
  EXPECT_RC(jww_out_solid(corners, 4), JWW_OK);
  EXPECT_RC(jww_out_sc(arc, 1), JWW_OK);
  EXPECT_RC(jww_out_se(arc, 2), JWW_OK);
  EXPECT_RC(jww_out_so(eight), JWW_OK);
  EXPECT_RC(jww_out_sg(eight), JWW_OK);
  EXPECT(jww_map_pen_color(10) != 10 || jww_map_pen_color(3) == 3);
  EXPECT_RC(jww_out_count(&n), JWW_OK);
  /* These are lines of text, not elements. Five attribute commands and 16 elements would make 21;
     the other two come from emitters that append more than one line for an element. */
  EXPECT(n == 23);
  EXPECT_RC(jww_save(path), JWW_OK);
  EXPECT(read_file(path, back, sizeof back) > 0);
  /* 47 bytes reach to the end of "1 1 1 1": five attribute lines of 5 bytes, 15 for the first
     segment with its line break, and 7. This also fixes the number format, 100.5 and -20 without
     padding, and the \r\n line ends on every platform. */
  EXPECT(strncmp(back, "lg2\r\nlyA\r\nlc5\r\nlt2\r\nlw0\r\n0 0 100.5 -20\r\n1 1 1 1\r\n", 47) == 0);

  /* What was written reads back as its elements. */
  EXPECT_RC(jww_load(path), JWW_OK);
  {
    /* Indexed by kind like kSampleCounts. Entry 0 is again the sum: 2 lines and one each of the 14
       other kinds make 16. */
    static const int32_t want[] = {16, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int kind;
    for (kind = 0; kind <= JWW_KIND_COUNT; ++kind) {
      EXPECT_RC(jww_count(kind, &n), JWW_OK);
      if (n != want[kind]) printf("read back: kind %d has %d, not %d\n", kind, n, want[kind]);
      /* Adds 1 on a mismatch. EXPECT is not used because its message could not tell which kind was
         wrong. */
      failures += n != want[kind];
    }
  }
  /* A second load replaced the first drawing and emptied the output buffer. */
  EXPECT_RC(jww_out_count(&n), JWW_OK);
  EXPECT(n == 0);

  /* Each record written back gives the same records again. */
  {
    int32_t lines = 0;
    int kind;
    EXPECT_RC(jww_count(JWW_ORDER, &lines), JWW_OK);
    for (kind = 1; kind <= JWW_KIND_COUNT; ++kind) {
      int32_t i, count = 0;
      EXPECT_RC(jww_count(kind, &count), JWW_OK);
      /* JWW_WROTE rather than JWW_OK, as a record written with a note, such as JWW_FONT_KEPT,
         still counts as written. The records go out kind by kind, not in element order, so only
         the total is compared after the reload. */
      for (i = 0; i < count; ++i) EXPECT(JWW_WROTE(jww_out_stored(kind, i)));
    }
    snprintf(path, sizeof path, "%s/again.txt", work);
    EXPECT_RC(jww_save(path), JWW_OK);
    EXPECT_RC(jww_load(path), JWW_OK);
    EXPECT_RC(jww_count(JWW_ORDER, &n), JWW_OK);
    EXPECT(n == lines);
  }

  /* Saving where no file can be made, loading where none is. */
  snprintf(path, sizeof path, "%s/no-such-folder/out.txt", work);
  /* A missing folder is told apart by direction: saving there is a failed save, while loading from
     the same path just finds no file. */
  EXPECT_RC(jww_save(path), JWW_SAVE_FAILED);
  EXPECT_RC(jww_load(path), JWW_NO_FILE);
  {
    const int rc = jww_load(work); /* a folder: nothing read */
    /* Either code is accepted for a folder, so the check does not hang on how the system reports
       opening one. */
    EXPECT(rc == JWW_NO_FILE || rc == JWW_NOT_A_FILE);
  }
  /* 0xFF cannot occur in UTF-8, so the path is refused as text and no file is looked for. */
  EXPECT_RC(jww_load("\xff"), JWW_NOT_UTF8);
  EXPECT_RC(jww_free(), JWW_OK);
  EXPECT_RC(jww_count(JWW_LINE, &n), JWW_OK);
  /* The module stays usable after jww_free: a count still succeeds and finds an empty list. */
  EXPECT(n == 0);
}

/* Records of the caller's written back: every element of the sample moved 10 along x,
 * read again. */
static void changed_records(const char* work, const char* sample) {
  /* Five kinds are taken: all four lines, and the first text, line-text, block and circle. */
  char path[1024];
  JwwLine lines[4], back[4];
  JwwText text;
  JwwLineText msg;
  JwwBlock block;
  JwwCircle circle;
  char buf[64];
  int32_t i, n = 0;
  snprintf(path, sizeof path, "%s/moved.txt", work);
  EXPECT_RC(jww_load(sample), JWW_OK);
  /* The records are copies in this function's own memory, so they outlast the second jww_load and
     serve as the expected values at the end. */
  EXPECT_RC(jww_records(JWW_LINE, 0, 4, lines, sizeof lines), JWW_OK);
  EXPECT_RC(jww_records(JWW_TEXT, 0, 1, &text, sizeof text), JWW_OK);
  EXPECT_RC(jww_records(JWW_LINE_TEXT, 0, 1, &msg, sizeof msg), JWW_OK);
  EXPECT_RC(jww_records(JWW_BLOCK, 0, 1, &block, sizeof block), JWW_OK);
  EXPECT_RC(jww_records(JWW_CIRCLE, 0, 1, &circle, sizeof circle), JWW_OK);
  {
    /* As in bad_arguments, the calls happen during initialisation in no fixed order, so each must
       be refused on its own account. The empty buffer checked after the loop shows that a refusal
       leaves no half-written element or attribute line behind. */
    struct {
      int got, want;
      const char* what;
    } cases[] = {
        {jww_out_record(JWW_ORDER, lines, sizeof lines[0], NULL, NULL), JWW_BAD_KIND, "kind 0"},
        {jww_out_record(16, lines, sizeof lines[0], NULL, NULL), JWW_BAD_KIND, "kind 16"},
        {jww_out_record(JWW_LINE, NULL, sizeof lines[0], NULL, NULL), JWW_NULL_POINTER, "null"},
        {jww_out_record(JWW_LINE, lines, sizeof lines[0] - 1, NULL, NULL), JWW_SHORT_BUFFER,
         "short"},
        {jww_out_record(JWW_TEXT, &text, sizeof text, NULL, NULL), JWW_NULL_POINTER,
         "a text without its text"},
        {jww_out_record(JWW_BLOCK, &block, sizeof block, NULL, NULL), JWW_NULL_POINTER,
         "a block without its name"},
        {jww_out_record(JWW_TEXT, &text, sizeof text, "\xff", NULL), JWW_NOT_UTF8, "bad UTF-8"},
        {jww_out_record(JWW_TEXT, &text, sizeof text, "a", "\xf0\x9f\x98\x80"), JWW_NO_CP932_FORM,
         "a font without a form"},
    };
    size_t k;
    for (k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
      if (cases[k].got != cases[k].want) {
        printf("out_record, %s: gave %d, not %d\n", cases[k].what, cases[k].got, cases[k].want);
        ++failures;
      }
    }
  }
  EXPECT_RC(jww_out_count(&n), JWW_OK);
  EXPECT(n == 0);
  for (i = 0; i < 4; ++i) {
    lines[i].X1 += 10;
    lines[i].X2 += 10;
    /* The attributes come from the record's Head, so a caller sets no layer or pen first; the
       comparison of Head.Lc and Head.Ly below relies on this. */
    EXPECT_RC(jww_out_record(JWW_LINE, &lines[i], sizeof lines[i], NULL, NULL), JWW_OK);
  }
  text.Num1 += 10;
  /* The new text has another length than the sample's, yet text.TextLength is left as it was,
     since the length fields are not read. */
  EXPECT(JWW_WROTE(jww_out_record(JWW_TEXT, &text, sizeof text, "検査済み", "ＭＳ明朝")));
  /* Only the first end of the line part moves; the second end and the text's own position stay. */
  msg.LinePart.X1 += 10;
  EXPECT(JWW_WROTE(jww_out_record(JWW_LINE_TEXT, &msg, sizeof msg, "注記", NULL)));
  block.Num1 += 10;
  EXPECT_RC(jww_out_record(JWW_BLOCK, &block, sizeof block, "窓-W1200", NULL), JWW_OK);
  circle.Num1 += 10;
  /* A circle has no texts, so both strings must be passed over without an error or a trace in the
     file. */
  EXPECT_RC(jww_out_record(JWW_CIRCLE, &circle, sizeof circle, "ignored", "ignored"), JWW_OK);
  EXPECT_RC(jww_save(path), JWW_OK);

  EXPECT_RC(jww_load(path), JWW_OK);
  EXPECT_RC(jww_records(JWW_LINE, 0, 4, back, sizeof back), JWW_OK);
  for (i = 0; i < 4; ++i) {
    /* Exact comparison on purpose: a number written out as text must come back as the same double. */
    EXPECT(back[i].X1 == lines[i].X1 && back[i].Y2 == lines[i].Y2 &&
           back[i].Head.Lc == lines[i].Head.Lc && back[i].Head.Ly == lines[i].Head.Ly);
  }
  /* Only being inside or outside a polyline is compared, not the number itself. */
  EXPECT((back[1].PlNo != 0) == (lines[1].PlNo != 0));
  EXPECT_RC(jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, buf, sizeof buf, NULL), JWW_OK);
  EXPECT(strcmp(buf, "検査済み") == 0);
  EXPECT_RC(jww_record_text(JWW_TEXT, 0, JWW_FIELD_FONT, JWW_UTF8, buf, sizeof buf, NULL), JWW_OK);
  EXPECT(strcmp(buf, "ＭＳ明朝") == 0);
  EXPECT_RC(jww_record_text(JWW_LINE_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, buf, sizeof buf, NULL),
            JWW_OK);
  EXPECT(strcmp(buf, "注記") == 0);
  EXPECT_RC(jww_record_text(JWW_BLOCK, 0, JWW_FIELD_NAME, JWW_UTF8, buf, sizeof buf, NULL), JWW_OK);
  EXPECT(strcmp(buf, "窓-W1200") == 0);
  {
    JwwText t2;
    JwwLineText m2;
    JwwBlock b2;
    JwwCircle c2;
    EXPECT_RC(jww_records(JWW_TEXT, 0, 1, &t2, sizeof t2), JWW_OK);
    EXPECT_RC(jww_records(JWW_LINE_TEXT, 0, 1, &m2, sizeof m2), JWW_OK);
    EXPECT_RC(jww_records(JWW_BLOCK, 0, 1, &b2, sizeof b2), JWW_OK);
    EXPECT_RC(jww_records(JWW_CIRCLE, 0, 1, &c2, sizeof c2), JWW_OK);
    EXPECT(t2.Num1 == text.Num1 && t2.TextKind == text.TextKind && t2.TypeNo == text.TypeNo);
    EXPECT(m2.LinePart.X1 == msg.LinePart.X1 && m2.TextPart.Num1 == msg.TextPart.Num1);
    EXPECT(b2.Num1 == block.Num1 && b2.Num2 == block.Num2);
    EXPECT(c2.Num1 == circle.Num1 && c2.Num3 == circle.Num3 && c2.Head.Lc == circle.Head.Lc);
  }
}

/* A path with Japanese characters, as UTF-8 and (on Windows) as UTF-16: the file is
 * written back by a save to it and read again. */
static void unicode_paths(const char* work, const char* sample) {
  char path[1024];
  int32_t n = 0;
  /* The escapes spell six UTF-8 bytes for the two characters, independent of how this source is
     saved. The folder name is joined in front as it is, so it has to be UTF-8 as well. */
  snprintf(path, sizeof path, "%s/\xe5\x9b\xb3\xe9\x9d\xa2 plan.txt", work); /* 図面 plan.txt */
  EXPECT_RC(jww_load(sample), JWW_OK);
  EXPECT_RC(jww_out_stored(JWW_LINE, 0), JWW_OK);
  EXPECT_RC(jww_save(path), JWW_OK);
  EXPECT_RC(jww_load(path), JWW_OK);
  EXPECT_RC(jww_count(JWW_LINE, &n), JWW_OK);
  /* One line, where the sample has four, shows that the file read is the one just saved. */
  EXPECT(n == 1);
#ifdef _WIN32
  {
    wchar_t wide[1024];
    /* The length -1 converts up to and including the closing 0, so wide is a complete string. With
       MB_ERR_INVALID_CHARS a folder name that is not UTF-8 gives 0 instead of a path with replaced
       characters. */
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, 1024);
    EXPECT(units > 0);
    EXPECT_RC(jww_load_w(wide), JWW_OK);
    EXPECT_RC(jww_count(JWW_LINE, &n), JWW_OK);
    EXPECT(n == 1);
    /* The load just before emptied the output buffer, so the file saved next holds a point and no
       line. Finding that point through the UTF-8 path proves that both forms of the path lead to
       the same file. */
    EXPECT_RC(jww_out_point(1, 2), JWW_OK);
    EXPECT_RC(jww_save_w(wide), JWW_OK);
    EXPECT_RC(jww_load(path), JWW_OK);
    EXPECT_RC(jww_count(JWW_POINT, &n), JWW_OK);
    EXPECT(n == 1);
    EXPECT_RC(jww_save_w(NULL), JWW_NULL_POINTER);
  }
#endif
}

static void exchange_path(void) {
  char buf[2048];
  size_t len = 0;
  /* A null buffer with size 0 is the way to ask for the length, so it is answered as too short,
     not as a null pointer. */
  EXPECT_RC(jww_exchange_path(NULL, 0, &len), JWW_SHORT_BUFFER);
  EXPECT_RC(jww_exchange_path(buf, sizeof buf, &len), JWW_OK);
  /* The file name is 12 characters long. Asking for more than 12 requires a folder in front of it
     and, being tested first, keeps buf + len - 12 inside the buffer. */
  EXPECT(len > 12 && strcmp(buf + len - 12, "JWC_TEMP.TXT") == 0);
#ifdef _WIN32
  {
    wchar_t wbuf[1024];
    size_t wlen = 0;
    /* The size is given in wchar_t units, 1024, where sizeof wbuf would give bytes and claim more
       room than there is. */
    EXPECT_RC(jww_exchange_path_w(wbuf, 1024, &wlen), JWW_OK);
    EXPECT(wlen > 12 && wcscmp(wbuf + wlen - 12, L"JWC_TEMP.TXT") == 0);
    EXPECT_RC(jww_load_w(NULL), JWW_NULL_POINTER);
  }
#endif
}

/* Exits with 2 for a wrong call, 1 for failed checks and 0 when all passed, so a script can tell a
   bad command line from a bad result. */
int main(int argc, char** argv) {
  if (argc != 3) {
    printf("usage: capi_test SAMPLE-HOST-FILE WORK-FOLDER\n");
    return 2;
  }
  version_and_names();
  reads_the_sample(argv[1]);
  /* Must come directly after reads_the_sample, whose loaded model it uses. The functions after it
     load or reset the model themselves. */
  bad_arguments();
  writes_and_saves(argv[2]);
  /* The two functions that take both paths want the work folder first, the reverse of the command
     line. */
  unicode_paths(argv[2], argv[1]);
  changed_records(argv[2], argv[1]);
  exchange_path();
  printf("%s: %d failed\n", failures ? "FAILED" : "passed", failures);
  /* Not the count itself: many systems keep only the low 8 bits of an exit code, so 256 failures
     would look like success. */
  return failures ? 1 : 0;
}
