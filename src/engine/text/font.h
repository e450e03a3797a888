// Text for the UI: fonts found through fontconfig, glyphs rasterised by FreeType into one atlas,
// and a fallback chain, so that every language the game ships (Latin, Cyrillic, Polish, Japanese,
// Korean, Chinese) draws without a missing glyph.
//
// The chain starts with DejaVu Sans (Debian package fonts-dejavu-core) and Noto Sans CJK (package
// fonts-noto-cjk); a character that neither has is looked up through fontconfig once and the font
// that has it joins the chain. A character no installed font has is drawn as a hollow box and
// reported by hasGlyphs().
//
// Notes are typed on paper: a text in the note face (Typeface::Note) is drawn in GNU Typewriter
// (package fonts-gnutypewriter), worn typewriter letters for the Latin and Cyrillic alphabets; a
// character it lacks (Japanese, Korean, Chinese, a few dashes and quotes) comes from the chain above.
//
// This part knows nothing of OpenGL: the atlas is a CPU image with a dirty band that the UI
// renderer uploads, and a run without a screen measures its texts with the same fonts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace gloam {

// Decodes UTF-8; a malformed byte becomes U+FFFD, so that no text can stop the UI.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

// The faces a text may ask for.
enum class Typeface : unsigned char {
    Ui,    // the interface's face
    Note,  // the typewriter of the notes
};
// The face a Text component names ("note"; anything else is the interface's).
Typeface typefaceNamed(std::string_view name);

struct Glyph {
    bool present = false;  // some font of the chain has it (false: a box is drawn)
    int atlasX = 0, atlasY = 0, width = 0, height = 0;  // the bitmap in the atlas (0 x 0: nothing to draw)
    int left = 0;                                       // from the pen to the bitmap's left edge, pixels
    int top = 0;         // from the baseline up to the bitmap's top edge, pixels
    float advance = 0;   // pen movement, pixels
    int face = -1;       // index in the chain (for kerning)
    unsigned index = 0;  // glyph index in that face
};

struct FontMetrics {
    float ascender = 0;   // above the baseline, pixels
    float descender = 0;  // below the baseline, pixels (positive)
    float lineHeight = 0;
};

struct PlacedGlyph {
    char32_t c = 0;
    float x = 0;  // pen position from the start of the line
    Glyph glyph;
};

struct TextLine {
    size_t first = 0, count = 0;  // into TextLayout::glyphs
    float width = 0;              // without trailing spaces
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    FontMetrics metrics;
    float width = 0;  // widest line
    float height() const { return metrics.lineHeight * float(lines.size()); }
    int missing = 0;  // characters drawn as boxes
    int cuts = 0;     // places where a word longer than a line was cut
};

struct FontOptions {
    // Empty: the system's fonts. Otherwise only the fonts in these folders (the game's own, tests).
    std::vector<std::string> onlyDirs;
    // Glyphs are measured and never drawn: no atlas (a run without a screen that reports its UI).
    // The layouts are the same as those of a font that draws.
    bool measureOnly = false;
};

class Font {
  public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Finds the fonts. False with `error` naming the Debian package to install when there is no
    // font for Latin text; a missing CJK font is a warning, not a failure.
    bool init(std::string& error, const FontOptions& options = {});
    bool ready() const;
    const std::vector<std::string>& warnings() const { return warnings_; }
    // The files of the chain so far, "path" or "path#index" for a collection.
    std::vector<std::string> faceFiles() const;
    // The note face's file, empty when it is not installed (notes are then drawn in the interface's
    // face); what to install for it.
    std::string noteFaceFile() const;
    std::string noteFaceMissing() const;

    // Whether every visible character of the text has a glyph in some installed font. The ones
    // that have none are appended to `missing`.
    bool hasGlyphs(std::string_view utf8, std::u32string* missing = nullptr);

    FontMetrics metrics(int pixelSize, bool bold, Typeface face = Typeface::Ui);
    // Rasterises on first use. The reference stays valid until the next call that may add a glyph.
    const Glyph& glyph(char32_t c, int pixelSize, bool bold, Typeface face = Typeface::Ui);
    float kerning(const Glyph& left, const Glyph& right, int pixelSize, bool bold);

    // Lines of glyphs: breaks at '\n', and when wrapWidth > 0 at spaces and between CJK
    // characters so that no line is wider than wrapWidth (a word longer than a line is cut).
    TextLayout layout(std::string_view utf8, int pixelSize, bool bold, float wrapWidth,
                      Typeface face = Typeface::Ui);

    // ---- the atlas: one channel of coverage, rows from y = 0 up ----
    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    const unsigned char* atlasPixels() const { return atlas_.data(); }
    // Rows changed since the last call ([begin, end), empty when nothing changed); a grown atlas
    // reports every row.
    std::pair<int, int> takeDirtyRows();
    // Counts atlas resets; glyph positions of an older generation are stale.
    std::uint64_t generation() const { return generation_; }
    // Used fraction of the largest atlas the font may grow to.
    float atlasFill() const;
    // Forgets every rasterised glyph (the atlas is full of sizes no longer in use).
    void resetAtlas();
    size_t cachedGlyphs() const { return glyphs_.size(); }

    static constexpr int kAtlasWidth = 2048;
    static constexpr int kMaxAtlasHeight = 4096;

  private:
    struct Impl;
    struct Face;
    int resolve(char32_t c);  // chain index of the first face with a glyph, or -1
    int resolve(char32_t c, Typeface face);
    int addFallbackFor(char32_t c);
    bool place(int w, int h, int& x, int& y);

    std::unique_ptr<Impl> impl_;
    std::vector<std::string> warnings_;
    std::unordered_map<char32_t, int> resolved_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::map<std::tuple<int, bool, Typeface>, FontMetrics> metrics_;

    std::vector<unsigned char> atlas_;
    int atlasW_ = 0, atlasH_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    int dirtyBegin_ = 0, dirtyEnd_ = 0;
    std::uint64_t generation_ = 0;
    bool full_ = false;  // a glyph found no room: the atlas wants a reset
    bool measureOnly_ = false;
    Glyph overflow_;  // what such a glyph gets meanwhile (not cached, so it is tried again)
};

// Whether a character is drawn (false for spaces and control characters).
bool isVisibleChar(char32_t c);

}  // namespace gloam
