/*
 * Genre names by ID3v1 number; the valid indexes are 0 to 147.
 */
#pragma once

constexpr int kGenreCount = 148;
extern const char* const kGenreNames[kGenreCount];
