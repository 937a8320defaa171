/* count: a console tool in plain C on the C interface. Reads a host file, prints the
 * count of each kind and the first text, then writes every element back to a second
 * file. Usage: count IN-FILE OUT-FILE */
#include <stdio.h>

#include "jwwgaibu.h"

static const char* const kKinds[] = {
    "order", "line",   "circle", "arc",    "text", "point", "point_ex", "line_text",
    "block", "solid2", "solid3", "solid4", "sc",   "se",    "so",       "sg"};

int main(int argc, char** argv) {
  int kind, rc;
  int32_t count, i;
  char text[256];
  if (argc != 3) {
    fprintf(stderr, "usage: count IN-FILE OUT-FILE\n");
    return 2;
  }
  rc = jww_load(argv[1]);
  if (rc != JWW_OK) {
    fprintf(stderr, "%s: %s\n", argv[1], jww_result_text(rc, JWW_ENGLISH));
    return 1;
  }
  printf("jwwgaibu %s\n", jww_version());
  for (kind = JWW_ORDER; kind <= JWW_KIND_COUNT; ++kind) {
    jww_count(kind, &count);
    if (count > 0) printf("%s %d\n", kKinds[kind], (int)count);
  }
  if (jww_record_text(JWW_TEXT, 0, JWW_FIELD_TEXT, JWW_UTF8, text, sizeof text, NULL) == JWW_OK) {
    printf("first text: %s\n", text);
  }
  /* Everything back, kind by kind, each record with the attributes it carries. */
  for (kind = JWW_LINE; kind <= JWW_KIND_COUNT; ++kind) {
    jww_count(kind, &count);
    for (i = 0; i < count; ++i) {
      rc = jww_out_stored(kind, i);
      if (!JWW_WROTE(rc))
        printf("%s %d: %s\n", kKinds[kind], (int)i, jww_result_text(rc, JWW_ENGLISH));
    }
  }
  jww_out_count(&count);
  rc = jww_save(argv[2]);
  printf("%d lines written: %s\n", (int)count, jww_result_text(rc, JWW_ENGLISH));
  jww_free();
  return rc == JWW_OK ? 0 : 1;
}
