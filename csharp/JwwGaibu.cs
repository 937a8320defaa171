// The exchange-file module from C#: the C interface's functions and records (P/Invoke
// of "jwwgaibu": jwwgaibu.dll on Windows, libjwwgaibu.so under Mono elsewhere) and a
// small wrapper, JwwGaibu.Drawing. Add this one file to a project; put the DLL of the
// project's platform (x64 or x86) beside the program.
//
// One drawing per process: the module keeps one model for the whole process, and a
// load replaces it (its records, its texts and any output buffered before). A Drawing
// made or loaded later makes the earlier one refuse its calls. The module has no locks:
// call it from one thread at a time.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace JwwGaibu {

  // The records, laid out as jwwgaibu.h lays them out (every double at a multiple of 8).
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwHead {
    public int PickNo, Lg, Ly, Lc, Lt, Lw, ZFlags, Reserved;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwRef {
    public int Kind, Index;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwLine {
    public JwwHead Head;
    public int PlNo, Reserved;
    public double X1, Y1, X2, Y2;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwCircle {
    public JwwHead Head;
    public double Num1, Num2, Num3;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwArc {
    public JwwHead Head;
    public double Num1, Num2, Num3, Num4, Num5, Num6, Num7;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwText {
    public JwwHead Head;
    public int TextKind, TextColor, TypeNo, FontLength, TextLength, Reserved;
    public double Width, Height, Spacing, Num1, Num2, Num3, Num4;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwPoint {
    public JwwHead Head;
    public double Num1, Num2;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwPointEx {
    public JwwHead Head;
    public double Num1, Num2, Num3, Num4;
    public int Int5, Reserved;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwLineText {
    public JwwHead Head;
    public JwwLine LinePart;
    public JwwText TextPart;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwBlock {
    public JwwHead Head;
    public double Num1, Num2;
    public int NameLength, Reserved;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwSolid2 {
    public JwwHead Head;
    public int Color, Reserved;
    public double X1, Y1, X2, Y2;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwSolid3 {
    public JwwHead Head;
    public int Color, Reserved;
    public double X1, Y1, X2, Y2, X3, Y3;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwSolid4 {
    public JwwHead Head;
    public int Color, Reserved;
    public double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwSc {  // "sc" and "se"
    public JwwHead Head;
    public int Color, Reserved;
    public double Num1, Num2, Num3, Num4, Num5, Num6, Num7;
    public int Int8, Reserved2;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwSo {  // "so" and "sg"
    public JwwHead Head;
    public int Color, Reserved;
    public double Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwPicked {
    public int Picked, PickKind;
    public double X, Y;
  }

  [StructLayout(LayoutKind.Sequential)]
  public struct JwwTextType {
    public double Width, Height, Spacing;
    public int Color, Reserved;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwHeader {
    public double HkValue;
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16)]
    public double[] HsScales;
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 2)]
    public double[] HzsValues;
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)]
    public double[] HnValues;
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 11)]
    public JwwTextType[] TextTypes;
    public int BzFlag, HpCount;
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 16)]
    public int[] LgValues;
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 256)]
    public int[] LyValues;
  }
  [StructLayout(LayoutKind.Sequential)]
  public struct JwwFirst {
    public int Lg, Ly, Lc, Lt, Lw, TextType;
    public JwwTextType CustomTextType;
  }

  // The C functions as they are. Texts go in and out as UTF-8 bytes.
  public static class Native {
    const string Lib = "jwwgaibu";
    const CallingConvention Cdecl = CallingConvention.Cdecl;

    public const int ORDER = 0, LINE = 1, CIRCLE = 2, ARC = 3, TEXT = 4, POINT = 5, POINT_EX = 6,
                     LINE_TEXT = 7, BLOCK = 8, SOLID2 = 9, SOLID3 = 10, SOLID4 = 11, SC = 12,
                     SE = 13, SO = 14, SG = 15;
    public const int OK = 0, TEXT_CUT = 1, FONT_KEPT = 2, DROPPED = 30, NOT_FINITE = 31,
                     SHORT_BUFFER = 51;
    public const int UTF8 = 0, BYTES = 1, FIELD_TEXT = 0, FIELD_FONT = 1, FIELD_NAME = 2;

    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_version_number();
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern IntPtr jww_version();
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern IntPtr jww_result_text(int rc, int language);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern UIntPtr jww_record_size(int kind);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_count(int kind, out int count);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_records(int kind, int first, int count, IntPtr output,
                                         UIntPtr outSize);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_record_text(int kind, int index, int field, int form, byte[] buf,
                                             UIntPtr size, out UIntPtr length);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_picked(int slot, out JwwPicked output, UIntPtr size);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_header(out JwwHeader output, UIntPtr size);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_first(out JwwFirst output, UIntPtr size);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_header_text(int which, int index, int form, byte[] buf,
                                             UIntPtr size, out UIntPtr length);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_exchange_path(byte[] buf, UIntPtr size, out UIntPtr length);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_map_pen_color(int color);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_map_line_type(int lineType);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_segment(double x1, double y1, double x2, double y2);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_arc(double[] nums);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_point(double x, double y);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_point_ex(double[] nums, int int5);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_line_text(double[] line, double[] nums, byte[] text);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_block(double x, double y, byte[] name);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_solid(double[] corners, int cornerCount);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_sc(double[] nums, int int8);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_se(double[] nums, int int8);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_so(double[] nums);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_sg(double[] nums);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_reset();
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_free();
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_load(byte[] path);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_save(byte[] path);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_count(out int count);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_reset_out_attr();
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_layer_group(int group);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_layer(int layer);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_pen_color(int color, int mode);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_line_type(int lineType, int mode);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_line_width(int width);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_line(double x1, double y1, double x2, double y2);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_circle(double x, double y, double r);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_text(int textKind, double[] nums, byte[] text);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_stored(int kind, int index);
    [DllImport(Lib, CallingConvention = Cdecl)]
    public static extern int jww_out_record(int kind, IntPtr record, UIntPtr size, byte[] text,
                                            byte[] font);

    // A 0-terminated UTF-8 text of the C interface as a string.
    public static string Utf8(IntPtr p) {
      int n = 0;
      while (Marshal.ReadByte(p, n) != 0) ++n;
      byte[] b = new byte[n];
      Marshal.Copy(p, b, 0, n);
      return Encoding.UTF8.GetString(b);
    }
    // A string as the C interface takes it: UTF-8 and a 0 byte.
    public static byte[] Utf8(string s) { return Encoding.UTF8.GetBytes(s + "\0"); }
  }

  // A failed call: Code is the C interface's result code.
  public class JwwException : Exception {
    public readonly int Code;
    public JwwException(int code, string what)
        : base(what + ": " + Native.Utf8(Native.jww_result_text(code, 0)) + " (" + code + ")") {
      Code = code;
    }
  }

  // The process's one drawing.
  public sealed class Drawing : IDisposable {
    static Drawing current;

    public Drawing() {
      current = this;
      Check(Native.jww_reset(), "reset");
    }
    public Drawing(string path) { Load(path); }

    public static string Version {
      get { return Native.Utf8(Native.jww_version()); }
    }

    static int Check(int rc, string what) {
      if (rc != Native.OK && rc != Native.TEXT_CUT && rc != Native.FONT_KEPT)
        throw new JwwException(rc, what);
      return rc;
    }
    void Live() {
      if (current != this)
        throw new InvalidOperationException("this drawing was closed or replaced by a later load");
    }

    public void Load(string path) {
      current = this;
      Check(Native.jww_load(Native.Utf8(path)), path);
    }
    public void Save(string path) {
      Live();
      Check(Native.jww_save(Native.Utf8(path)), path);
    }
    public void Dispose() {
      if (current == this) {
        Native.jww_free();
        current = null;
      }
    }

    public int Count(int kind) {
      Live();
      int n;
      Check(Native.jww_count(kind, out n), "count");
      return n;
    }

    // Every record of the kind, copied in one call; T must be the kind's record.
    public T[] Records<T>(int kind)
        where T : struct {
      int n = Count(kind);
      if ((ulong)Marshal.SizeOf(typeof(T)) != Native.jww_record_size(kind).ToUInt64())
        throw new ArgumentException(typeof(T).Name + " is not the record of kind " + kind);
      T[] records = new T[n];
      if (n == 0)
        return records;
      GCHandle pin = GCHandle.Alloc(records, GCHandleType.Pinned);
      try {
        ulong bytes = (ulong)n * (ulong)Marshal.SizeOf(typeof(T));
        Check(Native.jww_records(kind, 0, n, pin.AddrOfPinnedObject(), new UIntPtr(bytes)),
              "records");
      } finally {
        pin.Free();
      }
      return records;
    }

    // A text element's text (TEXT, LINE_TEXT; FIELD_FONT for its font) or a block's name.
    public string Text(int kind, int index, int field = Native.FIELD_TEXT) {
      Live();
      UIntPtr n;
      int rc = Native.jww_record_text(kind, index, field, Native.UTF8, null, UIntPtr.Zero, out n);
      if (rc != Native.SHORT_BUFFER)
        Check(rc, "text");
      byte[] buf = new byte[n.ToUInt64() + 1];
      Check(Native.jww_record_text(kind, index, field, Native.UTF8, buf,
                                   new UIntPtr((ulong)buf.Length), out n),
            "text");
      return Encoding.UTF8.GetString(buf, 0, (int)n.ToUInt64());
    }

    public JwwHeader Header() {
      Live();
      JwwHeader h;
      Check(Native.jww_header(out h, new UIntPtr((uint)Marshal.SizeOf(typeof(JwwHeader)))),
            "header");
      return h;
    }
    public JwwFirst First() {
      Live();
      JwwFirst f;
      Check(Native.jww_first(out f, new UIntPtr((uint)Marshal.SizeOf(typeof(JwwFirst)))), "first");
      return f;
    }

    public JwwPicked Picked(int slot) {
      Live();
      JwwPicked p;
      Check(Native.jww_picked(slot, out p, new UIntPtr((uint)Marshal.SizeOf(typeof(JwwPicked)))),
            "picked");
      return p;
    }

    // Stored record `index` of the kind written back as the reader would store it.
    public int OutStored(int kind, int index) {
      Live();
      return Check(Native.jww_out_stored(kind, index), "out_stored");
    }
    // A record of the caller's (T the kind's struct) written back as if stored; text is a
    // text's or a block's name, font a text's (null: the current font).
    public int OutRecord<T>(int kind, T record, string text = null, string font = null)
        where T : struct {
      Live();
      int size = Marshal.SizeOf(typeof(T));
      IntPtr p = Marshal.AllocHGlobal(size);
      try {
        Marshal.StructureToPtr(record, p, false);
        return Check(Native.jww_out_record(kind, p, new UIntPtr((uint)size),
                                           text == null ? null : Native.Utf8(text),
                                           font == null ? null : Native.Utf8(font)),
                     "out_record");
      } finally {
        Marshal.FreeHGlobal(p);
      }
    }
    public int OutText(int textKind, double x, double y, string text) {
      Live();
      return Check(Native.jww_out_text(textKind, new double[] { x, y, 1, 0 }, Native.Utf8(text)),
                   "out_text");
    }
    public bool OutLine(double x1, double y1, double x2, double y2) {
      Live();
      // False for a segment the module drops; any other failure is thrown, as elsewhere.
      int rc = Native.jww_out_line(x1, y1, x2, y2);
      if (rc == Native.DROPPED || rc == Native.NOT_FINITE) return false;
      Check(rc, "out_line");
      return true;
    }
    public int OutCount {
      get {
        Live();
        int n;
        Check(Native.jww_out_count(out n), "out_count");
        return n;
      }
    }
  }

}  // namespace JwwGaibu
