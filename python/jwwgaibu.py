"""The host's exchange file from Python, on the C interface of the JwwGaibu module.

Pure Python (ctypes): the shared library lies beside this file (jwwgaibu.dll on
Windows, libjwwgaibu.so.1 elsewhere; on Windows also in an x64 or x86 folder beside it),
so nothing is compiled on the user's machine.

One drawing per process. The module keeps one model for the whole process, and a load
replaces it: opening a second Drawing (or loading again) throws away everything of the
first, and the first Drawing object then refuses every call (StaleDrawing). Records and
texts already copied out (a Records buffer, a named tuple) stay valid. The module has no
locks: use it from one thread at a time.

    with jwwgaibu.Drawing("JWC_TEMP.TXT") as d:
        lines = d.records(jwwgaibu.LINE)      # every line, one buffer of C records
        xs = lines.column("X1")               # array('d') of one field
        first = lines[0]                      # a Line named tuple, made on demand
        d.out_line(0, 0, 100, 0)
        d.save("JWC_TEMP.TXT")
"""

from __future__ import annotations

import array
import ctypes
import mmap
import os
import sys
from collections import namedtuple
from collections.abc import Sequence as _Sequence

# The annotations are only read by type checkers: importing typing would be a third of
# the module's own import.
TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, Dict, Iterator, List, Optional, Sequence, Tuple, Type

__all__ = [
    "Drawing", "JwwError", "StaleDrawing", "Records", "exchange_path", "result_text",
    "version", "KIND_NAMES",
]

# ---- Kinds and result codes (jwwgaibu.h) ------------------------------------------------

ORDER, LINE, CIRCLE, ARC, TEXT, POINT, POINT_EX, LINE_TEXT, BLOCK = range(9)
SOLID2, SOLID3, SOLID4, SC, SE, SO, SG = range(9, 16)
KIND_NAMES = ("order", "line", "circle", "arc", "text", "point", "point_ex", "line_text",
              "block", "solid2", "solid3", "solid4", "sc", "se", "so", "sg")

OK, TEXT_CUT, FONT_KEPT = 0, 1, 2
DROPPED, NOT_FINITE = 30, 31
ENGLISH, JAPANESE = 0, 1
AS_IS, MAPPED = 0, 1
_UTF8, _BYTES = 0, 1
_FIELD_TEXT, _FIELD_FONT, _FIELD_NAME = 0, 1, 2
_FILE_NAME, _FIRST_FONT, _GROUP_NAME, _LAYER_NAME = 0, 1, 2, 3
_WROTE = (OK, TEXT_CUT, FONT_KEPT)

# ---- The library ----------------------------------------------------------------------


def _find_library() -> str:
    here = os.path.dirname(os.path.abspath(__file__))
    if sys.platform == "win32":
        arch = "x64" if ctypes.sizeof(ctypes.c_void_p) == 8 else "x86"
        names = [os.path.join(here, "jwwgaibu.dll"), os.path.join(here, arch, "jwwgaibu.dll")]
    else:
        names = [os.path.join(here, "libjwwgaibu.so.1"), os.path.join(here, "libjwwgaibu.so")]
    for name in names:
        if os.path.exists(name):
            return name
    raise OSError("the jwwgaibu library is not beside %s (looked for %s)" % (__file__, names))


_lib = ctypes.CDLL(_find_library())  # __cdecl on 32-bit Windows: CDLL, not WinDLL

_i32 = ctypes.c_int32
_dbl = ctypes.c_double
_P = ctypes.POINTER


def _fn(name: str, restype: Any, *argtypes: Any) -> Any:
    f = getattr(_lib, name)
    f.restype = restype
    f.argtypes = list(argtypes)
    return f


_c_int, _size_t, _char_p, _void_p = ctypes.c_int, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_void_p
_dbl_p = _P(_dbl)
_jww_version = _fn("jww_version", _char_p)
_jww_result_text = _fn("jww_result_text", _char_p, _c_int, _c_int)
_jww_record_size = _fn("jww_record_size", _size_t, _c_int)
_jww_count = _fn("jww_count", _c_int, _c_int, _P(_i32))
_jww_records = _fn("jww_records", _c_int, _c_int, _i32, _i32, _void_p, _size_t)
_jww_record_text = _fn("jww_record_text", _c_int, _c_int, _i32, _c_int, _c_int, _void_p, _size_t,
                       _P(_size_t))
_jww_header_text = _fn("jww_header_text", _c_int, _c_int, _i32, _c_int, _void_p, _size_t,
                       _P(_size_t))
_jww_exchange_path = _fn("jww_exchange_path", _c_int, _void_p, _size_t, _P(_size_t))
_jww_header = _fn("jww_header", _c_int, _void_p, _size_t)
_jww_first = _fn("jww_first", _c_int, _void_p, _size_t)
_jww_picked = _fn("jww_picked", _c_int, _i32, _void_p, _size_t)
_jww_load = _fn("jww_load", _c_int, _char_p)
_jww_save = _fn("jww_save", _c_int, _char_p)
_jww_reset = _fn("jww_reset", _c_int)
_jww_free = _fn("jww_free", _c_int)
_jww_out_count = _fn("jww_out_count", _c_int, _P(_i32))
_jww_out_stored = _fn("jww_out_stored", _c_int, _c_int, _i32)
_jww_out_record = _fn("jww_out_record", _c_int, _c_int, _void_p, _size_t, _char_p, _char_p)
_jww_map_pen_color = _fn("jww_map_pen_color", _i32, _i32)
_jww_map_line_type = _fn("jww_map_line_type", _i32, _i32)

# The emitters, by name: (C function, its argument types).
_EMITTERS = {
    "reset_out_attr": (),
    "out_layer_group": (_i32,),
    "out_layer": (_i32,),
    "out_pen_color": (_i32, _i32),
    "out_line_type": (_i32, _i32),
    "out_line_width": (_i32,),
    "out_line": (_dbl, _dbl, _dbl, _dbl),
    "out_segment": (_dbl, _dbl, _dbl, _dbl),
    "out_circle": (_dbl, _dbl, _dbl),
    "out_arc": (_dbl_p,),
    "out_text": (_i32, _dbl_p, _char_p),
    "out_point": (_dbl, _dbl),
    "out_point_ex": (_dbl_p, _i32),
    "out_line_text": (_dbl_p, _dbl_p, _char_p),
    "out_block": (_dbl, _dbl, _char_p),
    "out_solid": (_dbl_p, _i32),
    "out_sc": (_dbl_p, _i32),
    "out_se": (_dbl_p, _i32),
    "out_so": (_dbl_p,),
    "out_sg": (_dbl_p,),
}
_out = {name: _fn("jww_" + name, _c_int, *args) for name, args in _EMITTERS.items()}


def version() -> str:
    """The library's version, "1.0.0"."""
    return _jww_version().decode("ascii")


def result_text(code: int, language: int = ENGLISH) -> str:
    """The result code's name for people (ENGLISH or JAPANESE)."""
    return _jww_result_text(code, language).decode("utf-8")


class JwwError(Exception):
    """A call that failed: .code is the C interface's result code."""

    def __init__(self, code: int, what: str = "") -> None:
        self.code = code
        self.japanese = result_text(code, JAPANESE)
        super().__init__("%s%s (%d)" % (what + ": " if what else "", result_text(code), code))


class StaleDrawing(RuntimeError):
    """The Drawing was closed, or a later load replaced it (one drawing per process)."""


def _check(code: int, what: str = "") -> int:
    if code not in _WROTE:
        raise JwwError(code, what)
    return code


def _text(call: Any, *args: Any, raw: bool = False) -> Any:
    """A text of the C interface: its length first, then the text."""
    n = ctypes.c_size_t()
    code = call(*args, None, 0, ctypes.byref(n))
    if code not in (OK, 51):  # 51: JWW_SHORT_BUFFER, the length told
        raise JwwError(code)
    buf = ctypes.create_string_buffer(n.value + 1)
    _check(call(*args, buf, n.value + 1, ctypes.byref(n)))
    return buf.raw[: n.value] if raw else buf.raw[: n.value].decode("utf-8")


def exchange_path() -> str:
    """JWC_TEMP.TXT in the folder of the running program (the Python interpreter's)."""
    return _text(_jww_exchange_path)


# ---- Records ---------------------------------------------------------------------------


def _struct(name: str, fields: Sequence[Tuple[str, Any]]) -> Type[ctypes.Structure]:
    return type(name, (ctypes.Structure,), {"_fields_": list(fields)})


def _ints(*names: str) -> List[Tuple[str, Any]]:
    return [(n, _i32) for n in names]


def _dbls(*names: str) -> List[Tuple[str, Any]]:
    return [(n, _dbl) for n in names]


def _nums(n: int) -> List[Tuple[str, Any]]:
    return _dbls(*("Num%d" % i for i in range(1, n + 1)))


CHead = _struct("CHead", _ints("PickNo", "Lg", "Ly", "Lc", "Lt", "Lw", "ZFlags", "Reserved"))
_H = [("Head", CHead)]
CLine = _struct("CLine", _H + _ints("PlNo", "Reserved") + _dbls("X1", "Y1", "X2", "Y2"))
CText = _struct("CText", _H + _ints("TextKind", "TextColor", "TypeNo", "FontLength", "TextLength",
                                    "Reserved") + _dbls("Width", "Height", "Spacing") + _nums(4))
_C = _H + _ints("Color", "Reserved")
CSc = _struct("CSc", _C + _nums(7) + _ints("Int8", "Reserved2"))
CSo = _struct("CSo", _C + _nums(8))
# The C record of each kind, 0 to 15, as jwwgaibu.h lays it out.
C_RECORDS: Tuple[Type[ctypes.Structure], ...] = (
    _struct("CRef", _ints("Kind", "Index")),
    CLine,
    _struct("CCircle", _H + _nums(3)),
    _struct("CArc", _H + _nums(7)),
    CText,
    _struct("CPoint", _H + _nums(2)),
    _struct("CPointEx", _H + _nums(4) + _ints("Int5", "Reserved")),
    _struct("CLineText", _H + [("LinePart", CLine), ("TextPart", CText)]),
    _struct("CBlock", _H + _nums(2) + _ints("NameLength", "Reserved")),
    _struct("CSolid2", _C + _dbls("X1", "Y1", "X2", "Y2")),
    _struct("CSolid3", _C + _dbls("X1", "Y1", "X2", "Y2", "X3", "Y3")),
    _struct("CSolid4", _C + _dbls("X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4")),
    CSc,
    CSc,
    CSo,
    CSo,
)
CTextType = _struct("CTextType", _dbls("Width", "Height", "Spacing") + _ints("Color", "Reserved"))
CHeader = _struct("CHeader", _dbls("HkValue") + [
    ("HsScales", _dbl * 16), ("HzsValues", _dbl * 2), ("HnValues", _dbl * 4),
    ("TextTypes", CTextType * 11)] + _ints("BzFlag", "HpCount") + [
    ("LgValues", _i32 * 16), ("LyValues", _i32 * 256)])
CFirst = _struct("CFirst", _ints("Lg", "Ly", "Lc", "Lt", "Lw", "TextType") +
                 [("CustomTextType", CTextType)])
CPicked = _struct("CPicked", _ints("Picked", "PickKind") + _dbls("X", "Y"))

_tuples: Dict[type, type] = {}


def _tuple_type(struct: Type[ctypes.Structure]) -> type:
    """The named tuple of a C record: its fields without the Reserved ones, nested
    records as named tuples and arrays as tuples."""
    t = _tuples.get(struct)
    if t is None:
        fields = [n for n, _ in struct._fields_ if not n.startswith("Reserved")]
        t = namedtuple(struct.__name__[1:], fields)
        _tuples[struct] = t
    return t


def _value(v: Any) -> Any:
    if isinstance(v, ctypes.Structure):
        return to_tuple(v)
    if isinstance(v, ctypes.Array):
        return tuple(_value(x) for x in v)
    return v


def to_tuple(record: ctypes.Structure) -> Any:
    """A C record as its named tuple (Line, Text, ...; Head for the heads)."""
    t = _tuple_type(type(record))
    return t(*(_value(getattr(record, n)) for n in t._fields))


def to_struct(struct: Type[ctypes.Structure], record: Any) -> ctypes.Structure:
    """A named tuple made by to_tuple (changed with _replace, say) as its C record."""
    s = struct()
    for name, ctype in struct._fields_:
        if name.startswith("Reserved"):
            continue
        value = getattr(record, name)
        if isinstance(ctype, type) and issubclass(ctype, ctypes.Structure):
            value = to_struct(ctype, value)
        setattr(s, name, value)
    return s


# The named tuple types, by kind and by name, for isinstance and annotations.
RECORD_TUPLES: Tuple[type, ...] = tuple(_tuple_type(s) for s in C_RECORDS)
Head = _tuple_type(CHead)
Header = _tuple_type(CHeader)
First = _tuple_type(CFirst)
Picked = _tuple_type(CPicked)
TextType = _tuple_type(CTextType)


def _fresh(size: int) -> Any:
    """Writable memory of size bytes. A large copy into fresh pages costs mostly the
    faults that make each page. Where the system backs an anonymous map with huge pages
    on request (MADV_HUGEPAGE), the copy faults one page per 2 MiB, as the module's own
    lists do; else the map is made whole in one call (MAP_POPULATE), which takes half the
    time of faulting it page by page."""
    huge = getattr(mmap, "MADV_HUGEPAGE", None)
    populate = getattr(mmap, "MAP_POPULATE", 0)
    if size >= 2 << 20 and huge is not None:
        m = mmap.mmap(-1, size, flags=mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS)
        try:
            m.madvise(huge)
        except OSError:  # a kernel without transparent huge pages: fault them in at once
            m.close()
        else:
            return m
    if size >= 1 << 20 and populate:
        return mmap.mmap(-1, size, flags=mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS | populate)
    return bytearray(size)


class Records(_Sequence):
    """A copy of one kind's records: one buffer of the C records (.buffer, a bytearray
    or an anonymous mmap; .view, a memoryview), each a named tuple only when asked for
    (records[i])."""

    def __init__(self, kind: int, count: int) -> None:
        self.kind = kind
        self.struct = C_RECORDS[kind]
        self.size = ctypes.sizeof(self.struct)
        self.buffer = _fresh(count * self.size)
        self._array = (self.struct * count).from_buffer(self.buffer)

    def __len__(self) -> int:
        return len(self._array)

    def __getitem__(self, i: Any) -> Any:  # type: ignore[override]
        if isinstance(i, slice):
            return [to_tuple(self._array[j]) for j in range(*i.indices(len(self)))]
        return to_tuple(self._array[i])

    def __iter__(self) -> Iterator[Any]:
        return (to_tuple(r) for r in self._array)

    @property
    def view(self) -> memoryview:
        return memoryview(self.buffer)

    @property
    def c_array(self) -> Any:
        """The records as a ctypes array of the C struct, over the same buffer."""
        return self._array

    def column(self, field: str) -> "array.array[float]":
        """One double field of every record ("X1", "Num3", ...) as an array('d')."""
        f = getattr(self.struct, field)
        if f.size != 8 or f.offset % 8 or self.size % 8:
            raise ValueError("%s is not a double field of %s" % (field, self.struct.__name__))
        step = self.size // 8
        a = array.array("d")
        a.frombytes(self.view.cast("d")[f.offset // 8:: step].tobytes())
        return a


# ---- The drawing ------------------------------------------------------------------------


def _path(p: "os.PathLike[str] | str") -> bytes:
    return os.fsdecode(p).encode("utf-8", "surrogateescape")


def _doubles(values: Sequence[float], n: int) -> Any:
    if len(values) != n:
        raise ValueError("%d numbers, not %d" % (n, len(values)))
    return (_dbl * n)(*values)


class Drawing:
    """The process's one drawing: the model read from a host file, and the commands
    buffered for the host. Drawing(path) loads the file; Drawing() starts empty, for a
    tool that only writes. A context manager: leaving it gives the storage back."""

    _current: Optional["Drawing"] = None

    def __init__(self, path: "os.PathLike[str] | str | None" = None) -> None:
        self._take()
        if path is None:
            _check(_jww_reset())
        else:
            self.load(path)

    def _take(self) -> None:
        # The one model changes hands: the Drawing that had it is stale from now on.
        Drawing._current = self

    def _live(self) -> None:
        if Drawing._current is not self:
            raise StaleDrawing("this drawing was closed or replaced by a later load")

    def __enter__(self) -> "Drawing":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def close(self) -> None:
        """Gives the model's storage back; the Drawing refuses calls from now on."""
        if Drawing._current is self:
            _jww_free()
            Drawing._current = None

    # -- reading --

    def load(self, path: "os.PathLike[str] | str") -> None:
        """Replaces the model by the file's (JwwError when it was not read to its end;
        what was read stays)."""
        self._take()
        _check(_jww_load(_path(path)), os.fsdecode(path))

    def count(self, kind: int) -> int:
        self._live()
        n = _i32()
        _check(_jww_count(kind, ctypes.byref(n)))
        return n.value

    def counts(self) -> Dict[str, int]:
        """The count of each kind by name ("order", "line", ...)."""
        return {name: self.count(k) for k, name in enumerate(KIND_NAMES)}

    def records(self, kind: int, first: int = 0, count: Optional[int] = None) -> Records:
        """Records first .. first + count - 1 (all from first by default) of the kind,
        copied in one call into one buffer."""
        self._live()
        if count is None:
            count = max(self.count(kind) - first, 0)
        r = Records(kind, count)
        address = ctypes.addressof(r.c_array) if count else None
        _check(_jww_records(kind, first, count, address, len(r.buffer)))
        return r

    def order(self) -> List[Tuple[int, int]]:
        """The elements in file order, as (kind, index) pairs."""
        return [(r.Kind, r.Index) for r in self.records(ORDER)]

    def text(self, kind: int, index: int, raw: bool = False) -> Any:
        """A text element's text (TEXT, LINE_TEXT) as str, or its bytes when raw."""
        return self._record_text(kind, index, _FIELD_TEXT, raw)

    def font(self, kind: int, index: int, raw: bool = False) -> Any:
        return self._record_text(kind, index, _FIELD_FONT, raw)

    def block_name(self, index: int, raw: bool = False) -> Any:
        return self._record_text(BLOCK, index, _FIELD_NAME, raw)

    def _record_text(self, kind: int, index: int, field: int, raw: bool) -> Any:
        self._live()
        return _text(_jww_record_text, kind, index, field, _BYTES if raw else _UTF8, raw=raw)

    def _header_text(self, which: int, index: int, raw: bool) -> Any:
        self._live()
        return _text(_jww_header_text, which, index, _BYTES if raw else _UTF8, raw=raw)

    def file_name(self, raw: bool = False) -> Any:
        return self._header_text(_FILE_NAME, 0, raw)

    def first_font(self, raw: bool = False) -> Any:
        return self._header_text(_FIRST_FONT, 0, raw)

    def group_name(self, group: int, raw: bool = False) -> Any:
        return self._header_text(_GROUP_NAME, group, raw)

    def layer_name(self, group: int, layer: int, raw: bool = False) -> Any:
        return self._header_text(_LAYER_NAME, group * 16 + layer, raw)

    def _struct(self, call: Any, struct: Type[ctypes.Structure], *args: Any) -> Any:
        self._live()
        s = struct()
        _check(call(*args, ctypes.byref(s), ctypes.sizeof(s)))
        return to_tuple(s)

    def header(self) -> Any:
        """The header values, a Header named tuple."""
        return self._struct(_jww_header, CHeader)

    def first(self) -> Any:
        """The first-seen attributes, a First named tuple."""
        return self._struct(_jww_first, CFirst)

    def picked(self, slot: int) -> Any:
        """Picked point slot 0 to 99 ("hp" fills 1 to 99), a Picked named tuple."""
        return self._struct(_jww_picked, CPicked, slot)

    # -- writing --

    def _emit(self, name: str, *args: Any) -> int:
        self._live()
        return _check(_out[name](*args), name)

    def out_count(self) -> int:
        self._live()
        n = _i32()
        _check(_jww_out_count(ctypes.byref(n)))
        return n.value

    def reset_out_attr(self) -> None:
        self._emit("reset_out_attr")

    def out_layer_group(self, group: int) -> None:
        self._emit("out_layer_group", group)

    def out_layer(self, layer: int) -> None:
        self._emit("out_layer", layer)

    def out_pen_color(self, color: int, mode: int = AS_IS) -> None:
        self._emit("out_pen_color", color, mode)

    def out_line_type(self, line_type: int, mode: int = AS_IS) -> None:
        self._emit("out_line_type", line_type, mode)

    def out_line_width(self, width: int) -> None:
        self._emit("out_line_width", width)

    @staticmethod
    def map_pen_color(color: int) -> int:
        return int(_jww_map_pen_color(color))

    @staticmethod
    def map_line_type(line_type: int) -> int:
        return int(_jww_map_line_type(line_type))

    def out_line(self, x1: float, y1: float, x2: float, y2: float) -> bool:
        """A segment; False (nothing written) when too short or not finite."""
        self._live()
        code = _out["out_line"](x1, y1, x2, y2)
        if code in (DROPPED, NOT_FINITE):
            return False
        _check(code, "out_line")
        return True

    # The element emitters return OK, TEXT_CUT or FONT_KEPT, and raise JwwError when
    # they wrote nothing.
    def out_segment(self, x1: float, y1: float, x2: float, y2: float) -> int:
        return self._emit("out_segment", x1, y1, x2, y2)

    def out_circle(self, x: float, y: float, r: float) -> int:
        return self._emit("out_circle", x, y, r)

    def out_arc(self, nums: Sequence[float]) -> int:
        return self._emit("out_arc", _doubles(nums, 7))

    def out_text(self, text_kind: int, nums: Sequence[float], text: str) -> int:
        return self._emit("out_text", text_kind, _doubles(nums, 4), text.encode("utf-8"))

    def out_point(self, x: float, y: float) -> int:
        return self._emit("out_point", x, y)

    def out_point_ex(self, nums: Sequence[float], int5: int) -> int:
        return self._emit("out_point_ex", _doubles(nums, 4), int5)

    def out_line_text(self, line: Sequence[float], nums: Sequence[float], text: str) -> int:
        return self._emit("out_line_text", _doubles(line, 4), _doubles(nums, 4),
                          text.encode("utf-8"))

    def out_block(self, x: float, y: float, name: str) -> int:
        return self._emit("out_block", x, y, name.encode("utf-8"))

    def out_solid(self, corners: Sequence[float]) -> int:
        """2, 3 or 4 corners: x and y of each in turn."""
        n = len(corners)
        return self._emit("out_solid", _doubles(corners, n), n // 2 if n % 2 == 0 else 0)

    def out_sc(self, nums: Sequence[float], int8: int) -> int:
        return self._emit("out_sc", _doubles(nums, 7), int8)

    def out_se(self, nums: Sequence[float], int8: int) -> int:
        return self._emit("out_se", _doubles(nums, 7), int8)

    def out_so(self, nums: Sequence[float]) -> int:
        return self._emit("out_so", _doubles(nums, 8))

    def out_sg(self, nums: Sequence[float]) -> int:
        return self._emit("out_sg", _doubles(nums, 8))

    def out_stored(self, kind: int, index: int) -> int:
        """Stored record `index` of the kind written back as the reader would store it."""
        self._live()
        return _check(_jww_out_stored(kind, index), "out_stored")

    def out_record(self, kind: int, record: Any, text: Optional[str] = None,
                   font: Optional[str] = None) -> int:
        """A record of the kind (a named tuple as records() gives, changed or not) written
        back as if stored; text is a text's or a block's name, font a text's (None: the
        current font)."""
        self._live()
        c = to_struct(C_RECORDS[kind], record) if 0 < kind < len(C_RECORDS) else None
        return _check(_jww_out_record(
            kind, ctypes.addressof(c) if c is not None else None,
            ctypes.sizeof(c) if c is not None else 0,
            None if text is None else text.encode("utf-8"),
            None if font is None else font.encode("utf-8")), "out_record")

    def save(self, path: "os.PathLike[str] | str") -> None:
        """Writes the buffered commands to the file, replacing it whole."""
        self._live()
        _check(_jww_save(_path(path)), os.fsdecode(path))
