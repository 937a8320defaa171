# Sourced: the tables of runs under fixtures/runs. A row is a line holding a '|' that
# does not start with '#'; its fields are the texts between the '|'s without the blanks
# at their two ends (quotes, backslashes and inner blanks stay as they are); a field
# the row leaves out reads as empty. Defines functions only.

# vt_next_row FD: the fields of the next row of the table open on FD into the array
# vt_row; false at the end of the table.
vt_next_row() {
  local line field
  local -a fields
  while IFS= read -r -u "$1" line || [ -n "$line" ]; do
    [[ $line == \#* || $line != *'|'* ]] && continue
    IFS='|' read -r -a fields <<<"$line"
    vt_row=()
    for field in "${fields[@]}"; do
      field=${field#"${field%%[![:space:]]*}"}
      vt_row+=("${field%"${field##*[![:space:]]}"}")
    done
    return 0
  done
  return 1
}

# vt_each_row TABLE COMMAND [ARGS...]: runs COMMAND once for each row of the table, in
# order, with the row's fields after ARGS. COMMAND reads the caller's standard input,
# not the table.
vt_each_row() {
  local table=$1
  shift
  local -a vt_row
  {
    while vt_next_row 3; do "$@" "${vt_row[@]}" 3<&-; done
  } 3<"$table"
}

# vt_find_row TABLE NAME: the fields of the row whose first field is NAME into the
# array vt_row; false, vt_row empty, when the table has none.
vt_find_row() {
  {
    while vt_next_row 3; do [ "${vt_row[0]}" = "$2" ] && return 0; done
    vt_row=()
    return 1
  } 3<"$1"
}
