/*
 * Turns UTF-8 text into lines of positioned glyphs, finding faces through fontconfig, loading them
 * with FreeType and packing their rendered coverage into one atlas that grows in height.
 * Font::init comes first: it builds the chain of faces, whose first entry serves the interface.
 * Font::layout decodes the text and asks glyph for each character; glyph picks a face through
 * resolve, which may extend the chain by a fontconfig search, then rasterizes into space handed
 * out by place. Glyphs, metrics and face choices are cached. takeDirtyRows reports which atlas
 * rows changed, and resetAtlas invalidates earlier atlas positions and raises the generation
 * number.
 */
#include "engine/text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gloam {

// ---- UTF-8 ----

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // Each pass consumes at least one byte and emits one code point, so the byte count is an upper
    // bound on the output length.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length. A stray continuation byte (10xxxxxx)
        // or a byte from 0xF8 up gets 0 and is replaced on its own.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; the loop below shifts in six more per
        // continuation byte. E2 82 AC: 0x2, then 0x82, then 0x20AC.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        int k = 1;
        for (; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The byte that broke the sequence is not consumed, since it may start a character of its
        // own: E2 82 41 gives U+FFFD and then 'A'.
        if (k < len) {  // a sequence cut short: one replacement for what there was of it
            out.push_back(0xFFFD);
            i += size_t(k);
            continue;
        }
        // overlong forms, surrogates and values past U+10FFFF: each byte is replaced
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by sequence length and holds the smallest value that needs that length.
        // C0 80 decodes to 0, below 0x80, so it is refused.
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// The inverse of decodeUtf8 for valid code points; surrogates and values past U+10FFFF are not
// filtered here. U+20AC takes the three-byte branch and gives E2 82 AC.
std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Any name other than "note", the empty one included, selects the interface's typeface.
Typeface typefaceNamed(std::string_view name) {
    return name == "note" ? Typeface::Note : Typeface::Ui;
}

// False for characters that need no ink. hasGlyphs does not look for a face for these, and layout
// gives them a blank glyph, so they are not reported as missing.
bool isVisibleChar(char32_t c) {
    if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0xA0)) return false;
    if (c >= 0x2000 && c <= 0x200F) return false;  // typographic spaces and zero-width marks
    if (c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF) return false;
    return true;
}

namespace {

constexpr const char* kNoteFamily = "GNUTypewriter";

// Characters between which a line may break although there is no space.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that must not start a line.
bool isClosing(char32_t c) {
    switch (c) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0x30FC:
        case 0x2026:
        case '.':
        case ',':
        case '!':
        case '?':
        case ':':
        case ';':
        case ')':
            return true;
        default:
            return false;
    }
}

// Characters that take up width but are ignored when a line is measured. It is narrower than the
// negation of isVisibleChar: U+200B is invisible yet no space here, so layout gives it zero
// advance. Line feeds and carriage returns are absent because layout handles them earlier.
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

// Returns a copy because the string fontconfig hands out belongs to the pattern, which callers
// destroy soon afterwards. A missing property comes back as an empty string.
std::string fcString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s) return reinterpret_cast<const char*>(s);
    return "";
}

std::string lower(std::string s) {
    for (auto& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

// ---- fonts ----

struct Font::Face {
    std::string file;
    int index = 0;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;  // null: bold is drawn by thickening the outlines
    // The pixel size each FT_Face was last set to, 0 before the first use. setSize keeps these in
    // step, so a size must not be set on the faces by any other route.
    int regularSize = 0, boldSize = 0;
};

struct Font::Impl {
    FT_Library lib = nullptr;
    FcConfig* config = nullptr;
    // Order is priority: resolve takes the first face that has the character, and entry 0 also
    // supplies the interface's line metrics. Entries are only appended, because cached glyphs and
    // resolved_ refer to them by index.
    std::vector<std::unique_ptr<Face>> chain;
    int note = -1;  // the note face's place in the chain (-1: not installed)
    bool ready = false;

    // Faces go before the library: FT_Done_FreeType releases the faces still open in it, so
    // calling FT_Done_Face afterwards would touch freed memory.
    ~Impl() {
        for (auto& f : chain) {
            if (f->regular) FT_Done_Face(f->regular);
            if (f->bold) FT_Done_Face(f->bold);
        }
        if (lib) FT_Done_FreeType(lib);
        if (config) FcConfigDestroy(config);
    }

    FT_Face open(const std::string& file, int index) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, file.c_str(), index, &face) != 0) return nullptr;
        // Characters are looked up by Unicode value. A face without a Unicode charmap is still
        // accepted if FreeType has some other charmap active; with none at all no lookup could
        // work, so it is closed again.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && !face->charmap) {
            FT_Done_Face(face);
            return nullptr;
        }
        return face;
    }

    struct Match {
        std::string file, family;
        int index = 0;
        int weight = 0;
    };

    // The best font fontconfig has for a family and weight that has every character of `need`.
    bool match(const char* family, int weight, std::u32string_view need, Match& out) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pat, FC_WEIGHT, weight);
        FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
        // Substitution applies the configuration's rules and fills in defaults; fontconfig expects
        // both steps before FcFontMatch.
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        // fontconfig returns its nearest font even when the family is not installed, so success
        // says nothing about the name. Hence the check of `need` below, and callers that insist on
        // a family compare out.family themselves.
        FcPattern* m = FcFontMatch(config, pat, &result);
        FcPatternDestroy(pat);
        if (!m) return false;
        bool ok = false;
        FcCharSet* cs = nullptr;
        if (FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
            ok = true;
            for (char32_t c : need)
                if (!FcCharSetHasChar(cs, FcChar32(c))) ok = false;
        }
        // `out` is filled even when characters are lacking, so its contents count only if the
        // result is true.
        out.file = fcString(m, FC_FILE);
        out.family = fcString(m, FC_FAMILY);
        FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(m, FC_WEIGHT, 0, &out.weight);
        FcPatternDestroy(m);
        return ok && !out.file.empty();
    }

    bool has(const std::string& file, int index) const {
        for (auto& f : chain)
            if (f->file == file && f->index == index) return true;
        return false;
    }

    // Adds a face and, when fontconfig has one, its bold variant. Returns its chain index or -1.
    int add(const Match& m) {
        FT_Face regular = open(m.file, m.index);
        if (!regular) return -1;
        auto f = std::make_unique<Face>();
        f->file = m.file;
        f->index = m.index;
        f->regular = regular;
        Match b;
        // The nearest match may be another family, a lighter weight or the regular face again, and
        // all three are refused. Demibold and up counts as bold. If nothing suitable is found or
        // it cannot be opened, bold stays null and glyph thickens the outlines.
        if (match(m.family.c_str(), FC_WEIGHT_BOLD, U"", b) && lower(b.family) == lower(m.family) &&
            b.weight >= FC_WEIGHT_DEMIBOLD && !(b.file == m.file && b.index == m.index))
            f->bold = open(b.file, b.index);
        chain.push_back(std::move(f));
        return int(chain.size()) - 1;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::ready() const {
    return impl_->ready;
}

bool Font::init(std::string& error, const FontOptions& options) {
    // Replacing Impl closes the faces of an earlier init. The caches below hold chain indices and
    // sizes from those faces, so they have to be emptied together with it.
    impl_ = std::make_unique<Impl>();
    warnings_.clear();
    resolved_.clear();
    glyphs_.clear();
    metrics_.clear();
    measureOnly_ = options.measureOnly;
    if (FT_Init_FreeType(&impl_->lib) != 0) {
        error = "FreeType could not start";
        return false;
    }
    if (options.onlyDirs.empty()) {
        impl_->config = FcInitLoadConfigAndFonts();
    } else {
        // A configuration created empty knows only the directories added below, so the fonts
        // installed on the system are not considered.
        impl_->config = FcConfigCreate();
        // the user's usual font cache, so that fontconfig neither complains nor rescans each time
        static const char* kCache = "<fontconfig><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
        FcConfigParseAndLoadFromMemory(impl_->config, reinterpret_cast<const FcChar8*>(kCache), FcFalse);
        for (auto& d : options.onlyDirs)
            FcConfigAppFontAddDir(impl_->config, reinterpret_cast<const FcChar8*>(d.c_str()));
    }
    if (!impl_->config) {
        error = "fontconfig could not read its configuration";
        return false;
    }
    Impl::Match m;
    // This must be the first face added, because metrics reads the interface's line height from
    // chain entry 0. Another family is accepted as long as it covers the sample letters.
    if (!impl_->match("DejaVu Sans", FC_WEIGHT_REGULAR, U"AaÀąЖ", m) || impl_->add(m) < 0) {
        error =
            "no font for the UI's text was found (wanted DejaVu Sans, or any font with Latin and Cyrillic "
            "letters): install the Debian package fonts-dejavu-core (scripts/setup does)";
        return false;
    }
    // Japanese, Korean and Chinese; one collection covers the three.
    Impl::Match cjk;
    if (impl_->match("Noto Sans CJK SC", FC_WEIGHT_REGULAR, U"漢あア한", cjk)) {
        // The interface's match may already be this very face; adding it again would only open the
        // file twice.
        if (!impl_->has(cjk.file, cjk.index)) impl_->add(cjk);
    } else {
        warnings_.push_back(
            "no font for Japanese, Korean and Chinese text was found (wanted Noto Sans CJK): install the "
            "Debian "
            "package fonts-noto-cjk (scripts/setup does); those texts will show boxes");
    }
    // The notes' typewriter. Without it the notes are drawn in the interface's face, which reads
    // as well: not worth a warning, which is kept for texts that would show boxes.
    Impl::Match note;
    // Here the family name must agree, since a substitute would not be a typewriter. A face
    // already in the chain is not used as the note face either: resolve skips the note's entry,
    // which would take that face away from ordinary text.
    if (impl_->match(kNoteFamily, FC_WEIGHT_REGULAR, U"AaĄąЖж", note) &&
        lower(note.family) == lower(kNoteFamily))
        impl_->note = impl_->has(note.file, note.index) ? -1 : impl_->add(note);
    atlasW_ = kAtlasWidth;
    atlasH_ = 512;
    atlas_.assign(size_t(atlasW_) * size_t(atlasH_), 0);
    shelfX_ = shelfY_ = shelfH_ = 0;
    // The whole atlas is marked changed, so that the next takeDirtyRows covers every row.
    dirtyBegin_ = 0;
    dirtyEnd_ = atlasH_;
    ++generation_;
    impl_->ready = true;
    return true;
}

std::string Font::noteFaceFile() const {
    return impl_->note >= 0 ? impl_->chain[size_t(impl_->note)]->file : std::string();
}

std::string Font::noteFaceMissing() const {
    if (impl_->note >= 0) return "";
    return std::string("no typewriter for the notes was found (wanted ") + kNoteFamily +
           "): install the Debian package fonts-gnutypewriter (scripts/setup does); notes are drawn in the "
           "interface's face";
}

std::vector<std::string> Font::faceFiles() const {
    std::vector<std::string> out;
    // A face that is not the first in its collection gets its index appended: index 2 gives
    // "file#2".
    for (auto& f : impl_->chain)
        out.push_back(f->index ? f->file + "#" + std::to_string(f->index) : f->file);
    return out;
}

// Searches the installed fonts for a face with this character and appends it to the chain,
// returning its index or -1. The chain's length is checked before the search, which bounds how
// many files stay open when a text holds many rare characters.
int Font::addFallbackFor(char32_t c) {
    if (!impl_->config || impl_->chain.size() >= 24) return -1;
    FcPattern* pat = FcPatternCreate();
    FcCharSet* want = FcCharSetCreate();
    FcCharSetAddChar(want, FcChar32(c));
    FcPatternAddCharSet(pat, FC_CHARSET, want);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(impl_->config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    // The sorted list runs from closest to furthest match, and closeness does not imply that a
    // font has the character, so each one's character set is tested below.
    FcFontSet* set = FcFontSort(impl_->config, pat, FcFalse, nullptr, &result);
    FcPatternDestroy(pat);
    FcCharSetDestroy(want);
    int found = -1;
    if (set) {
        for (int i = 0; i < set->nfont && found < 0; ++i) {
            FcPattern* p = set->fonts[i];
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs ||
                !FcCharSetHasChar(cs, FcChar32(c)))
                continue;
            Impl::Match m;
            m.file = fcString(p, FC_FILE);
            m.family = fcString(p, FC_FAMILY);
            FcPatternGetInteger(p, FC_INDEX, 0, &m.index);
            if (m.file.empty() || impl_->has(m.file, m.index)) continue;
            int idx = impl_->add(m);
            // fontconfig's character set is confirmed against the charmap FreeType actually uses.
            // A face that fails this test stays in the chain, and the search goes on.
            if (idx >= 0 && FT_Get_Char_Index(impl_->chain[size_t(idx)]->regular, FT_ULong(c)) != 0)
                found = idx;
        }
        FcFontSetDestroy(set);
    }
    return found;
}

// Chooses a face without regard to the note typeface, whose entry is passed over so that interface
// text does not pick it up from the chain.
int Font::resolve(char32_t c) {
    if (auto it = resolved_.find(c); it != resolved_.end()) return it->second;
    int found = -1;
    for (size_t i = 0; i < impl_->chain.size() && found < 0; ++i)
        if (int(i) != impl_->note && FT_Get_Char_Index(impl_->chain[i]->regular, FT_ULong(c)) != 0)
            found = int(i);
    if (found < 0) found = addFallbackFor(c);
    // Failures are remembered too: a character with no font costs one fontconfig search, not one
    // per occurrence.
    resolved_[c] = found;
    return found;
}

// The note face is asked first, and what it lacks falls through to the ordinary chain. Its answer
// bypasses resolved_, which is keyed by character alone and holds the interface's choice.
int Font::resolve(char32_t c, Typeface face) {
    int note = impl_->note;
    if (face == Typeface::Note && note >= 0 &&
        FT_Get_Char_Index(impl_->chain[size_t(note)]->regular, FT_ULong(c)) != 0)
        return note;
    return resolve(c);
}

// `missing` is appended to, not cleared, and receives a character once per occurrence. Lookups go
// through resolve, so this may load fallback faces. An uninitialized font answers false even for
// empty text.
bool Font::hasGlyphs(std::string_view utf8, std::u32string* missing) {
    if (!impl_->ready) return false;
    bool all = true;
    for (char32_t c : decodeUtf8(utf8)) {
        if (!isVisibleChar(c) || resolve(c) >= 0) continue;
        all = false;
        if (missing) missing->push_back(c);
    }
    return all;
}

namespace {
int clampSize(int px) {
    return std::clamp(px, 1, 512);
}

// Skips FreeType's rescaling when the face already has this size. `current` must be the size field
// that belongs to `face`, regular or bold; on failure it keeps its old value.
bool setSize(FT_Face face, int& current, int px) {
    if (current == px) return true;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) return false;
    current = px;
    return true;
}
}  // namespace

FontMetrics Font::metrics(int px, bool bold, Typeface typeface) {
    px = clampSize(px);
    if (impl_->note < 0) typeface = Typeface::Ui;
    auto key = std::make_tuple(px, bold, typeface);
    if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
    FontMetrics m;
    if (impl_->ready && !impl_->chain.empty()) {
        Face& f = *impl_->chain[typeface == Typeface::Note ? size_t(impl_->note) : 0];
        FT_Face face = bold && f.bold ? f.bold : f.regular;
        int& cur = bold && f.bold ? f.boldSize : f.regularSize;
        if (setSize(face, cur, px)) {
            // FreeType's metrics are in 1/64 pixel. Its descender is negative below the baseline,
            // so the sign is flipped and both distances come out positive.
            m.ascender = float(face->size->metrics.ascender) / 64.0f;
            m.descender = -float(face->size->metrics.descender) / 64.0f;
            m.lineHeight = float(face->size->metrics.height) / 64.0f;
        }
    }
    // Estimates for when no face could supply metrics; 20 px gives 16 above the baseline, 4 below
    // and a line height of 24.
    if (m.lineHeight <= 0) {
        m.ascender = float(px) * 0.8f;
        m.descender = float(px) * 0.2f;
        m.lineHeight = float(px) * 1.2f;
    }
    metrics_[key] = m;
    return m;
}

// Reserves w by h pixels by filling shelves from left to right, and starts a new shelf below the
// tallest glyph when a row is full. One empty pixel separates neighbours: with w = 10 the first
// glyph gets columns 1 to 10 and the next begins at 12. An empty bitmap succeeds without using
// space.
bool Font::place(int w, int h, int& x, int& y) {
    if (w <= 0 || h <= 0) {
        x = y = 0;
        return true;
    }
    if (w + 1 > atlasW_) return false;
    if (shelfX_ + w + 1 > atlasW_) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    while (shelfY_ + h + 1 > atlasH_) {
        if (atlasH_ >= kMaxAtlasHeight) return false;
        // Only the height grows. The width is the row stride, so the pixels already stored keep
        // their positions, but the larger atlas has to be taken over whole.
        atlasH_ *= 2;
        atlas_.resize(size_t(atlasW_) * size_t(atlasH_), 0);
        dirtyBegin_ = 0;
        dirtyEnd_ = atlasH_;
    }
    x = shelfX_ + 1;
    y = shelfY_ + 1;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h + 1);
    // Equal bounds mean nothing is pending. Merging with them would drag in the rows from the old
    // bound, so the range starts afresh.
    if (dirtyBegin_ == dirtyEnd_) {
        dirtyBegin_ = y;
        dirtyEnd_ = y + h;
    } else {
        dirtyBegin_ = std::min(dirtyBegin_, y);
        dirtyEnd_ = std::max(dirtyEnd_, y + h);
    }
    return true;
}

const Glyph& Font::glyph(char32_t c, int px, bool bold, Typeface typeface) {
    px = clampSize(px);
    if (typeface == Typeface::Note && impl_->note < 0) typeface = Typeface::Ui;
    // Packs the cache key: the character in bits 0 to 20, enough for U+10FFFF, the size (at most
    // 512) from bit 21, bold in bit 40 and the typeface from bit 41. The fields must not overlap,
    // or different glyphs would share an entry.
    std::uint64_t key = std::uint64_t(c) | (std::uint64_t(px) << 21) | (std::uint64_t(bold) << 40) |
                        (std::uint64_t(typeface) << 41);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    int fi = impl_->ready ? resolve(c, typeface) : -1;
    // what the note face lacks is the interface's glyph: one copy of it in the atlas
    if (typeface == Typeface::Note && fi != impl_->note) return glyph(c, px, bold, Typeface::Ui);
    bool rendered = false;
    if (fi >= 0) {
        Face& f = *impl_->chain[size_t(fi)];
        bool realBold = bold && f.bold;
        FT_Face face = realBold ? f.bold : f.regular;
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        if (index == 0 && realBold) {  // the bold cut lacks it: thicken the regular one
            realBold = false;
            face = f.regular;
            index = FT_Get_Char_Index(face, FT_ULong(c));
        }
        int& size = realBold ? f.boldSize : f.regularSize;
        // Embedded bitmaps are refused so that scalable faces give outlines, which the thickening
        // below needs.
        if (index != 0 && setSize(face, size, px) && FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) == 0) {
            FT_GlyphSlot slot = face->glyph;
            FT_Pos extra = 0;
            if (bold && !realBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                // At 16 px this is 48 units, or 0.75 pixel; up to 10 px the floor of 32 applies,
                // half a pixel. Emboldening changes the outline but not the slot's advance, so
                // `extra` is added to the advance further down.
                extra = std::max<FT_Pos>(32, px * 3);  // 26.6 units: about px / 21
                FT_Outline_Embolden(&slot->outline, extra);
            }
            if (measureOnly_) {
                // the advance is the loaded glyph's: drawing it would not change it
                g.present = true;
                g.face = fi;
                g.index = index;
                g.advance = float(slot->advance.x + extra) / 64.0f;
                return glyphs_.emplace(key, g).first->second;
            }
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = slot->bitmap;
                g.present = true;
                g.face = fi;
                g.index = index;
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.advance = float(slot->advance.x + extra) / 64.0f;
                int x = 0, y = 0;
                if (!place(int(bm.width), int(bm.rows), x, y)) {
                    // The atlas is at its limit. The glyph returned has the right advance but no
                    // atlas area, and it is not cached, so it can be drawn after resetAtlas. The
                    // next overflow overwrites overflow_, so a caller has to copy what it wants to
                    // keep.
                    full_ = true;
                    overflow_ = g;
                    return overflow_;
                }
                {
                    g.atlasX = x;
                    g.atlasY = y;
                    g.width = int(bm.width);
                    g.height = int(bm.rows);
                    for (int r = 0; r < g.height; ++r) {
                        // Rows are copied singly because the bitmap's pitch may exceed its width.
                        // A negative pitch means the bottom row comes first in memory, so rows are
                        // then read from the far end.
                        const unsigned char* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
                        if (bm.pitch < 0) src = bm.buffer + std::ptrdiff_t(g.height - 1 - r) * -bm.pitch;
                        std::memcpy(&atlas_[size_t(y + r) * size_t(atlasW_) + size_t(x)], src,
                                    size_t(g.width));
                    }
                }
                rendered = true;
            }
        }
    }
    if (!rendered) {
        // A hollow box: the character no installed font has.
        FontMetrics m = metrics(px, bold, typeface);
        // At 16 px the box is 8 wide with a 1 px border and 1 px of margin on each side, so the
        // advance is 10. Its top equals its height, which stands it on the baseline.
        int w = std::max(3, int(std::lround(px * 0.5f))),
            h = std::max(4, int(std::lround(m.ascender * 0.9f)));
        int t = std::max(1, px / 16);
        g.present = false;
        g.left = std::max(1, px / 16);
        g.top = h;
        g.advance = float(w + 2 * g.left);
        if (measureOnly_) return glyphs_.emplace(key, g).first->second;
        int x = 0, y = 0;
        if (!place(w, h, x, y)) {
            full_ = true;
            overflow_ = g;
            return overflow_;
        }
        {
            g.atlasX = x;
            g.atlasY = y;
            g.width = w;
            g.height = h;
            for (int r = 0; r < h; ++r)
                for (int k = 0; k < w; ++k)
                    if (r < t || r >= h - t || k < t || k >= w - t)
                        atlas_[size_t(y + r) * size_t(atlasW_) + size_t(x + k)] = 255;
        }
    }
    return glyphs_.emplace(key, g).first->second;
}

// The pen adjustment in pixels between two glyphs, usually negative or 0. Glyph indices mean
// something only within one face, so pairs from different faces get 0, as do missing-character
// boxes.
float Font::kerning(const Glyph& a, const Glyph& b, int px, bool bold) {
    if (a.face < 0 || a.face != b.face || !a.present || !b.present) return 0;
    Face& f = *impl_->chain[size_t(a.face)];
    FT_Face face = bold && f.bold ? f.bold : f.regular;
    if (!FT_HAS_KERNING(face)) return 0;
    int& cur = bold && f.bold ? f.boldSize : f.regularSize;
    // The result is scaled to the face's current size, which another call may have changed since
    // these glyphs were loaded.
    if (!setSize(face, cur, clampSize(px))) return 0;
    FT_Vector v{0, 0};
    if (FT_Get_Kerning(face, a.index, b.index, FT_KERNING_DEFAULT, &v) != 0) return 0;
    return float(v.x) / 64.0f;
}

// Breaks text at line feeds and, if wrapWidth is above 0, wherever a line would grow too wide. x
// positions are relative to each line's own start. There is always at least one line: empty text
// gives one without glyphs, and a trailing line feed adds an empty last line.
TextLayout Font::layout(std::string_view utf8, int px, bool bold, float wrapWidth, Typeface face) {
    TextLayout out;
    out.metrics = metrics(px, bold, face);
    std::vector<PlacedGlyph> cur;
    float pen = 0;
    size_t breakAt = 0;  // where the current line may break (0: nowhere yet)
    auto lineWidth = [](const std::vector<PlacedGlyph>& g) {
        float w = 0;
        for (auto& p : g)
            if (!isSpace(p.c)) w = std::max(w, p.x + p.glyph.advance);
        return w;
    };
    auto finish = [&](std::vector<PlacedGlyph> glyphs) {
        TextLine line;
        line.first = out.glyphs.size();
        line.count = glyphs.size();
        line.width = lineWidth(glyphs);
        out.width = std::max(out.width, line.width);
        out.glyphs.insert(out.glyphs.end(), glyphs.begin(), glyphs.end());
        out.lines.push_back(line);
    };
    // Moves glyphs [from, end) of the current line onto a new one, dropping its leading spaces.
    auto wrapFrom = [&](size_t from) {
        std::vector<PlacedGlyph> rest(cur.begin() + long(from), cur.end());
        cur.resize(from);
        finish(std::move(cur));
        size_t skip = 0;
        while (skip < rest.size() && isSpace(rest[skip].c))
            ++skip;
        rest.erase(rest.begin(), rest.begin() + long(skip));
        // Moves what remains to the line's start. With advances of 10 and a wrap width of 40, "aa
        // bb" overflows at the second b: the first b goes from x = 30 to 0 and the pen from 40 to
        // 10.
        float shift = rest.empty() ? pen : rest.front().x;
        for (auto& p : rest)
            p.x -= shift;
        pen -= shift;
        if (rest.empty()) pen = 0;
        cur = std::move(rest);
        breakAt = 0;
    };
    char32_t prev = 0;
    for (char32_t c : decodeUtf8(utf8)) {
        if (c == '\r') continue;
        if (c == '\n') {
            finish(std::move(cur));
            cur.clear();
            pen = 0;
            breakAt = 0;
            prev = 0;
            continue;
        }
        PlacedGlyph p;
        p.c = c;
        if (c == '\t') {
            p.glyph = glyph(' ', px, bold, face);
            // p.glyph is a copy, so widening it to four spaces leaves the cached space glyph as it
            // was.
            p.glyph.advance *= 4;
        } else if (isSpace(c) || !isVisibleChar(c)) {
            p.glyph = glyph(c == 0x3000 ? c : char32_t(' '), px, bold, face);
            if (!isSpace(c)) p.glyph.advance = 0;  // zero-width and control characters
        } else {
            p.glyph = glyph(c, px, bold, face);
            if (!p.glyph.present) ++out.missing;
        }
        if (!cur.empty() && prev) pen += kerning(cur.back().glyph, p.glyph, px, bold);
        // a line may break before this character
        if (!cur.empty() && !isSpace(c) && !isClosing(c) && (isSpace(prev) || isCjk(c) || isCjk(prev)))
            breakAt = cur.size();
        p.x = pen;
        bool visible = !isSpace(c) && isVisibleChar(c);
        // Spaces may hang over the edge and do not start a new line. The small tolerance keeps
        // rounding in the summed advances from wrapping text that fits exactly.
        if (wrapWidth > 0 && visible && pen + p.glyph.advance > wrapWidth + 0.01f) {
            bool hasVisible = false;
            for (auto& q : cur)
                if (!isSpace(q.c)) hasVisible = true;
            // A line holding nothing but spaces is not wrapped, so a character wider than
            // wrapWidth is still placed and does not produce a string of empty lines.
            if (hasVisible) {
                // `cuts` counts breaks made inside a word because the line offered no permitted
                // place.
                if (breakAt == 0) ++out.cuts;
                wrapFrom(breakAt > 0 ? breakAt : cur.size());
                p.x = pen;
                // the rest may still be too wide (a long word): cut it where it overflows
                if (pen + p.glyph.advance > wrapWidth + 0.01f && !cur.empty()) {
                    ++out.cuts;
                    wrapFrom(cur.size());
                    p.x = pen;
                }
            }
        }
        cur.push_back(p);
        pen = p.x + p.glyph.advance;
        prev = c;
    }
    finish(std::move(cur));
    return out;
}

// Hands over the changed rows as a half-open range and clears it, so each change is reported once.
// Equal bounds mean there is nothing to upload.
std::pair<int, int> Font::takeDirtyRows() {
    std::pair<int, int> r{dirtyBegin_, dirtyEnd_};
    dirtyBegin_ = dirtyEnd_ = 0;
    return r;
}

float Font::atlasFill() const {
    // Measured against the greatest height the atlas may reach, not its present one, so growing
    // does not lower the value. A failed placement reports 1 whatever the shelves say.
    return full_ ? 1.0f : float(shelfY_ + shelfH_) / float(kMaxAtlasHeight);
}

// Ends the validity of references returned by glyph and of atlas positions copied into layouts, so
// those layouts must be made again. The grown height is kept, and so are resolved_ and metrics_,
// which do not depend on the atlas.
void Font::resetAtlas() {
    glyphs_.clear();
    std::fill(atlas_.begin(), atlas_.end(), 0);
    shelfX_ = shelfY_ = shelfH_ = 0;
    dirtyBegin_ = 0;
    dirtyEnd_ = atlasH_;
    full_ = false;
    ++generation_;
}

}  // namespace gloam
