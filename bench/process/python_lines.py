"""Every line element of a host file in Python, as a whole process: the module imported,
the file loaded, all the line records copied in one call into one buffer of C records.
Prints the number of lines and the buffer's bytes. The library and jwwgaibu.py are
found on PYTHONPATH (the build's capi folder).

    python3 python_lines.py FILE
"""
import sys

import jwwgaibu

with jwwgaibu.Drawing(sys.argv[1]) as d:
    lines = d.records(jwwgaibu.LINE)
    print(len(lines), lines.view.nbytes)
