// Draws every editor bitmap listed in resources/bitmaps.txt and writes it as PNG under the
// given source tree (default: the one this tool was built from).
//   kv_bitmap_gen [--root DIR] [--only NAME]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/draw/PngCodec.h"
#include "tools/bitmap-gen/Artwork.h"

// Reads the bitmap list line by line, draws each named picture at the listed frame count and frame
// size, and writes it as PNG at the name's path under the root. Each failure is reported and
// counted, and the exit status is 1 when any occurred.
int main(int argc, char** argv) {
  std::string root = KV_SOURCE_DIR;
  std::string only;
  // Options are read as flag and value pairs. An unknown flag is skipped along with its value, and
  // a lone trailing argument is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--root") == 0) root = argv[i + 1];
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  std::ifstream list(root + "/resources/bitmaps.txt");
  if (!list) {
    std::fprintf(stderr, "cannot read %s/resources/bitmaps.txt\n", root.c_str());
    return 1;
  }
  std::set<std::string> written;
  int failures = 0;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int number = 0, frames = 0, width = 0, height = 0;
    std::string name;
    // A line whose first five fields don't parse as four integers and a name is skipped without a
    // message.
    if (!(fields >> number >> frames >> width >> height >> name)) continue;
    // Only a success enters written, so a name is written once, but a name that failed is tried
    // again if it is listed again. --only keeps names that contain the text anywhere.
    if (written.count(name) || (!only.empty() && name.find(only) == std::string::npos)) continue;
    LiceBitmap bitmap;
    if (!bitmapgen::DrawArtwork(name, frames, width, height, bitmap)) {
      std::fprintf(stderr, "no picture for %d %s\n", number, name.c_str());
      ++failures;
      continue;
    }
    if (!PngCodec::EncodeFile(bitmap, root + "/" + name)) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      ++failures;
      continue;
    }
    written.insert(name);
    std::printf("%s %dx%d\n", name.c_str(), bitmap.Width(), bitmap.Height());
  }
  std::printf("%zu bitmaps written, %d failed\n", written.size(), failures);
  return failures == 0 ? 0 : 1;
}
