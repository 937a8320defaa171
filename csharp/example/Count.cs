// Count: reads a host file, counts its elements, and writes every one of them back.
//   mono Count.exe IN-FILE OUT-FILE
using System;
using System.Runtime.InteropServices;
using JwwGaibu;

static class Count {
  static readonly string[] Kinds = { "order", "line",   "circle",   "arc",
                                     "text",  "point",  "point_ex", "line_text",
                                     "block", "solid2", "solid3",   "solid4",
                                     "sc",    "se",     "so",       "sg" };

  static int Main(string[] args) {
    // The texts are Unicode: printed as UTF-8 whatever the console's or locale's code page.
    Console.OutputEncoding = new System.Text.UTF8Encoding(false);
    if (args.Length != 2) {
      Console.Error.WriteLine("usage: Count IN-FILE OUT-FILE");
      return 2;
    }
    // The structs as C# lays them out, against the library's own sizes.
    Type[] records = { typeof(JwwRef),   typeof(JwwLine),   typeof(JwwCircle),  typeof(JwwArc),
                       typeof(JwwText),  typeof(JwwPoint),  typeof(JwwPointEx), typeof(JwwLineText),
                       typeof(JwwBlock), typeof(JwwSolid2), typeof(JwwSolid3),  typeof(JwwSolid4),
                       typeof(JwwSc),    typeof(JwwSc),     typeof(JwwSo),      typeof(JwwSo) };
    for (int kind = 0; kind < records.Length; ++kind) {
      if ((ulong)Marshal.SizeOf(records[kind]) != Native.jww_record_size(kind).ToUInt64()) {
        Console.WriteLine("layout differs: " + records[kind].Name);
        return 1;
      }
    }
    Console.WriteLine("jwwgaibu " + Drawing.Version);
    using (Drawing d = new Drawing(args[0])) {
      for (int kind = Native.ORDER; kind <= Native.SG; ++kind) {
        int n = d.Count(kind);
        if (n > 0)
          Console.WriteLine(Kinds[kind] + " " + n);
      }
      if (d.Count(Native.TEXT) > 0)
        Console.WriteLine("first text: " + d.Text(Native.TEXT, 0));
      JwwLine[] lines = d.Records<JwwLine>(Native.LINE);
      double length = 0;
      foreach (JwwLine l in lines) length += Math.Abs(l.X2 - l.X1) + Math.Abs(l.Y2 - l.Y1);
      Console.WriteLine("lines, sum of |dx| + |dy|: " + length);
      JwwPicked p = d.Picked(2);
      Console.WriteLine("picked point 2: " + p.X + " " + p.Y + " kind " + p.PickKind);
      JwwHeader h = d.Header();
      Console.WriteLine("sheet " + h.HzsValues[0] + " x " + h.HzsValues[1] + ", first colour " +
                        d.First().Lc);
      // The lines moved 10 along x, everything else as it was.
      foreach (JwwLine l in lines) {
        JwwLine moved = l;
        moved.X1 += 10;
        moved.X2 += 10;
        d.OutRecord(Native.LINE, moved);
      }
      for (int kind = Native.CIRCLE; kind <= Native.SG; ++kind) {
        for (int i = 0, n = d.Count(kind); i < n; ++i) d.OutStored(kind, i);
      }
      Console.WriteLine(d.OutCount + " lines written");
      d.Save(args[1]);
    }
    try {
      new Drawing(args[0] + ".none");
    } catch (JwwException e) {
      Console.WriteLine("a missing file: " + e.Message.Substring(e.Message.IndexOf(": ") + 2));
    }
    return 0;
  }
}
