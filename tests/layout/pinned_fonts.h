// Tests see the same installed fonts on every machine: before main, JUCE's font scan is pointed at a
// private folder holding only the faces of fonts-liberation2 and fonts-dejavu-core (JUCE_FONT_PATH
// replaces the folders of fonts.conf). The default family is then "Liberation Sans".
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace brivane::testing {

class PinnedFonts {
 public:
  PinnedFonts() {
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() / ("brivane-fonts-" + std::to_string(::getpid()));
    std::error_code error;
    fs::create_directories(folder_, error);
    const fs::path liberation = "/usr/share/fonts/truetype/liberation2";
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
    for (const char* family : {"Sans", "Serif", "Mono"}) {
      for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        const std::string file = std::string("Liberation") + family + "-" + style + ".ttf";
        fs::create_symlink(liberation / file, folder_ / file, error);
      }
    }
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                             "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
      fs::create_symlink(dejavu / file, folder_ / file, error);
    }
    ::setenv("JUCE_FONT_PATH", folder_.c_str(), 1);
  }
  ~PinnedFonts() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  PinnedFonts(const PinnedFonts&) = delete;
  PinnedFonts& operator=(const PinnedFonts&) = delete;

 private:
  std::filesystem::path folder_;
};

inline PinnedFonts pinnedFonts;

}  // namespace brivane::testing
