"""The Python module on the C interface: layout, reading, one drawing per process,
failures as exceptions, the emitters and records written back. JWW_SAMPLE names the
sample host file; jwwgaibu is imported from PYTHONPATH, its library beside it."""

import ctypes
import os
import pathlib

import pytest

import jwwgaibu as j

SAMPLE = pathlib.Path(os.environ["JWW_SAMPLE"])


@pytest.fixture
def sample():
    with j.Drawing(SAMPLE) as d:
        yield d


def test_records_match_the_library_layout():
    # The library's own sizes against the ctypes structs, kind by kind, and the fixed
    # ones the header documents.
    sizes = [8, 72, 56, 88, 112, 48, 72, 216, 56, 72, 88, 104, 104, 104, 104, 104]
    for kind, struct in enumerate(j.C_RECORDS):
        assert ctypes.sizeof(struct) == j._jww_record_size(kind) == sizes[kind], kind
    assert j._jww_record_size(16) == 0
    assert (ctypes.sizeof(j.CHeader), ctypes.sizeof(j.CFirst), ctypes.sizeof(j.CPicked)) == (
        1632, 56, 24)
    assert j.CLine.X1.offset == 40 and j.CText.Width.offset == 56 and j.CSc.Int8.offset == 96


def test_reads_the_sample(sample):
    assert sample.counts() == {
        "order": 20, "line": 4, "circle": 1, "arc": 1, "text": 3, "point": 1, "point_ex": 1,
        "line_text": 1, "block": 1, "solid2": 1, "solid3": 1, "solid4": 1, "sc": 1, "se": 1,
        "so": 1, "sg": 1}
    lines = sample.records(j.LINE)
    assert len(lines) == 4 and lines[0].X2 == 10000 and lines[2].PlNo == 1
    assert list(lines.column("Y2")) == [l.Y2 for l in lines] == [0, 0, 3000, 3000]
    assert lines[1:3] == list(lines)[1:3]
    assert sample.records(j.LINE, 1, 2)[0] == lines[1]
    assert sample.order()[0] == (j.LINE, 0)
    msg = sample.records(j.LINE_TEXT)[0]
    assert msg.LinePart.X2 == 2000 and msg.TextPart.TextKind == 2
    assert sample.text(j.LINE_TEXT, 0) == "引出線の注記"
    assert sample.text(j.TEXT, 0) == "事務室 ROOM-101"
    assert sample.text(j.TEXT, 0, raw=True) == "事務室 ROOM-101".encode("cp932")
    assert sample.font(j.TEXT, 0) == sample.first_font() == "ＭＳ明朝"
    assert sample.block_name(0) == "扉-W900"
    assert (sample.group_name(1), sample.layer_name(1, 2)) == ("建具", "扉")
    assert sample.file_name() == "D:\\Drawings\\plan.cad"
    h = sample.header()
    assert h.HzsValues == (594, 420) and h.BzFlag == 1 and h.HpCount == 3
    assert h.TextTypes[10] == j.TextType(10, 10, 2, 7)
    assert sample.first() == j.First(0, 0, 2, 1, 0, 3, j.TextType(2, 2, 0, 1))
    assert sample.picked(3) == j.Picked(1, 3, 3000, 4000)


@pytest.mark.parametrize("call, code", [
    (lambda d: d.count(16), 52),                     # JWW_BAD_KIND
    (lambda d: d.records(j.LINE, 3, 2), 53),         # JWW_BAD_INDEX
    (lambda d: d.records(j.LINE, -1, 1), 53),
    (lambda d: d.text(j.LINE, 0), 54),               # JWW_BAD_FIELD
    (lambda d: d.block_name(1), 53),
    (lambda d: d.picked(100), 53),
    (lambda d: d.layer_name(16, 0), 53),
    (lambda d: d.out_text(10, [0, 0, 1, 0], "a"), 35),  # JWW_BAD_TEXT_KIND
    (lambda d: d.out_text(0, [0, 0, 1, 0], "😀"), 40),  # JWW_NO_CP932_FORM
    (lambda d: d.out_text(0, [0, 0, 1, 0], ""), 32),    # JWW_QUOTE_END
    (lambda d: d.out_circle(0, 0, float("inf")), 31),   # JWW_NOT_FINITE
    (lambda d: d.out_solid([0, 0, 1]), 53),
    (lambda d: d.out_stored(j.LINE, 4), 53),
    (lambda d: d.load(SAMPLE.parent / "no-such-file.txt"), 10),  # JWW_NO_FILE
    (lambda d: d.save(SAMPLE.parent / "no-such-folder" / "x.txt"), 23),  # JWW_SAVE_FAILED
])
def test_failures_raise_with_their_code(sample, call, code):
    with pytest.raises(j.JwwError) as e:
        call(sample)
    assert e.value.code == code and e.value.japanese
    assert str(e.value).endswith("(%d)" % code)


def test_one_drawing_per_process(tmp_path):
    first = j.Drawing(SAMPLE)
    lines = first.records(j.LINE)
    second = j.Drawing()  # replaces the model: the first refuses calls
    with pytest.raises(j.StaleDrawing):
        first.count(j.LINE)
    assert second.count(j.LINE) == 0
    assert len(second.records(j.LINE)) == 0 and len(second.records(j.LINE).column("X1")) == 0
    assert lines[0].X2 == 10000  # records copied out stay
    second.out_line(0, 0, 1, 0)
    second.load(SAMPLE)  # a load empties the output buffer too
    assert second.out_count() == 0 and second.count(j.LINE) == 4
    second.close()
    with pytest.raises(j.StaleDrawing):
        second.count(j.LINE)


def test_emitters_and_written_back(tmp_path):
    out = tmp_path / "out.txt"
    with j.Drawing() as d:
        d.reset_out_attr()
        d.out_layer_group(2)
        d.out_pen_color(5)
        assert d.out_line(0, 0, 100.5, -20) and not d.out_line(1, 1, 1, 1)
        assert d.out_text(0, [1, 2, 1, 0], "注記") == j.OK
        assert d.out_text(0, [1, 2, 1, 0], "あ" * 200) == j.TEXT_CUT
        d.out_circle(0, 0, 5)
        d.out_arc([1, 2, 3, 4, 5, 6, 7])
        d.out_point(1, 2)
        d.out_point_ex([1, 2, 3, 4], 5)
        d.out_line_text([0, 0, 9, 0], [1, 2, 1, 0], "寸法")
        d.out_block(3, 4, "扉")
        for n in (4, 6, 8):
            d.out_solid(list(range(n)))
        d.out_sc([1] * 7, 1)
        d.out_se([1] * 7, 2)
        d.out_so([1] * 8)
        d.out_sg([1] * 8)
        d.save(out)
    assert out.read_bytes().startswith(b"lg2\r\nlc5\r\n0 0 100.5 -20\r\n")
    with j.Drawing(out) as d:
        assert d.text(j.TEXT, 0) == "注記"
        assert d.text(j.LINE_TEXT, 0) == "寸法" and d.block_name(0) == "扉"
        assert [n for n in d.counts().values()] == [16, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]


def test_every_record_written_back_reads_the_same(tmp_path):
    again = tmp_path / "again.txt"
    with j.Drawing(SAMPLE) as d:
        before = {k: list(d.records(k)) for k in range(1, 16)}
        for kind, index in d.order():
            assert d.out_stored(kind, index) in (j.OK, j.FONT_KEPT)
        d.save(again)
        d.load(again)
        after = {k: list(d.records(k)) for k in range(1, 16)}
    # PickNo is not carried, nor a text's sizes from the host's table; everything else
    # of each record comes back.
    def strip(r):
        r = r._replace(Head=r.Head._replace(PickNo=0))
        return r._replace(Width=0, Height=0, Spacing=0) if hasattr(r, "Width") else r

    for kind in before:
        if kind == j.LINE_TEXT:
            before[kind] = [r._replace(LinePart=strip(r.LinePart), TextPart=strip(r.TextPart)) for r in before[kind]]
            after[kind] = [r._replace(LinePart=strip(r.LinePart), TextPart=strip(r.TextPart)) for r in after[kind]]
        assert [strip(r) for r in before[kind]] == [strip(r) for r in after[kind]], kind


def test_exchange_path_and_version():
    assert j.exchange_path().endswith("JWC_TEMP.TXT")
    assert j.version() == "1.0.0"
    assert j.result_text(10) == "no file at the name"
    assert j.result_text(10, j.JAPANESE) == "ファイルがありません"


def test_changed_records_written_back(tmp_path):
    moved = tmp_path / "moved.txt"
    with j.Drawing(SAMPLE) as d:
        lines = [l._replace(X1=l.X1 + 10, X2=l.X2 + 10) for l in d.records(j.LINE)]
        for l in lines:
            assert d.out_record(j.LINE, l) == j.OK
        block = d.records(j.BLOCK)[0]
        assert d.out_record(j.BLOCK, block._replace(Num2=-1), "窓") == j.OK
        text = d.records(j.TEXT)[0]
        assert d.out_record(j.TEXT, text, "検査済み", "ＭＳ明朝") in (j.OK, j.FONT_KEPT)
        with pytest.raises(j.JwwError) as e:
            d.out_record(j.TEXT, text)  # a text needs its text
        assert e.value.code == 50
        with pytest.raises(j.JwwError) as e:
            d.out_record(j.ORDER, None)
        assert e.value.code == 52
        d.save(moved)
        d.load(moved)
        assert [l.X1 for l in d.records(j.LINE)] == [l.X1 for l in lines]
        assert d.block_name(0) == "窓" and d.records(j.BLOCK)[0].Num2 == -1
        assert d.text(j.TEXT, 0) == "検査済み"
