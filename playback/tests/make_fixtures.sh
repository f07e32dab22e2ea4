#!/bin/sh
# Test files for the playback graph: real MP3s of known length and loudness, a file that
# only looks like one, an empty one, and a short video clip with a test pattern.
set -e
out=$1
sox -q -n -r 44100 -c 2 "$out/tone1s.mp3" synth 1 sine 440 vol 0.5
sox -q -n -r 44100 -c 2 "$out/tone3s.mp3" synth 3 sine 660 vol 0.5
printf 'this is a text file, not audio\n%.0s' $(seq 200) > "$out/notaudio.mp3"
: > "$out/empty.mp3"
ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v mjpeg -q:v 5 "$out/pattern.avi"
