"""Thumbnails of real Win32 windows, shown and minimised, through `nimbradock.exe invoke`.

Wine's PrintWindow cannot draw a window of another process (it sends WM_PRINT with a device
context that only exists in the caller), so under Wine every print comes out black even though
the fixture paints its windows blue. That fixes what this scenario can see: the shown window's
thumbnail is a JPEG of the size the thumbnail box allows, and the minimised window, whose black
prints the content test rejects, gets none but is put back minimised and still listed after the
transparent restore. The pictures' content is checked on the simulated desktop."""

import base64
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import Fixture, check, invoke, report  # noqa: E402

PREFIX = "data:image/jpeg;base64,"
# A 400 x 300 window fits the default 280 x 180 box at 240 x 180.
EXPECTED_SIZE = (240, 180)


def jpeg_size(url):
    """Width and height of the JPEG as ImageMagick decodes it."""
    with tempfile.NamedTemporaryFile(suffix=".jpg") as picture:
        picture.write(base64.b64decode(url[len(PREFIX):], validate=True))
        picture.flush()
        width, height = subprocess.run(["identify", "-format", "%w %h", picture.name],
                                       capture_output=True, text=True, check=True).stdout.split()
    return int(width), int(height)


def main():
    failures = []
    windows = [{"title": "Shown", "width": 400, "height": 300},
               {"title": "Minimised", "width": 400, "height": 300, "show": "minimized"}]
    with Fixture(windows) as fixture:
        shown, minimised = fixture.hwnds
        for attempt in range(2):
            thumbnails = invoke("capture_window_thumbnails", {"hwnds": [shown, minimised, 0, -1]})
            url = thumbnails.get(str(shown), "")
            check(failures, url.startswith(PREFIX), f"shown: not a JPEG data URL: {url[:40]!r}")
            if url.startswith(PREFIX):
                check(failures, jpeg_size(url) == EXPECTED_SIZE, f"shown: {jpeg_size(url)}")
            check(failures, str(minimised) not in thumbnails, "minimised: black prints give no thumbnail")
            record = next((r for r in invoke("get_windows") if r["hwnd"] == minimised), None)
            check(failures, record is not None and record["is_minimized"],
                  f"minimised: put back minimised after capture {attempt + 1}: {record!r}")

    return report("thumbnails", failures)


if __name__ == "__main__":
    sys.exit(main())
