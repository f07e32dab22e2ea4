# Sourced by run.sh: on first use, a small demo library made by the fixture generator
# (tagged MP3 files and a video clip), and where to find it from inside Tunedeck.
demo="$here/build/demo-library"
if [ ! -f "$demo/.complete" ]; then
  echo "Making a demo library in $demo (first run only)..."
  python3 "$here/tools/fixtures/make_fixtures.py" "$demo" --clean --files 40 --duration 20 --video 1 >/dev/null \
    && touch "$demo/.complete"
fi
if [ -f "$demo/.complete" ]; then
  echo "Demo library: on the settings screen (gear button) tap the folder-with-magnifier button,"
  echo "tap a folder in the list, then type this folder into the path field and tap the"
  echo "folder-with-arrow button to add it:"
  echo "  Z:$(printf '%s' "$demo" | tr '/' '\\')"
fi
