#pragma once
// engine::Text: a graphic that shows a UTF-8 string in one font (TextLayout lays it out: one
// quad per character, line feeds included). Glyphs are rasterised at fontSize times the canvas
// pixel density, so texts stay sharp on scaled canvases. A text longer than MAX_TEXT_LENGTH
// characters is cut there (logged); a font that is missing or does not open gives way to the
// default font (logged).
// Template fields: "text", "font" (a font asset name, see UIAssets; empty: the default font),
// "fontSize", "alignment" (TextAnchor name or 0..8), "horizontalOverflow" ("Wrap"/"Overflow"),
// "verticalOverflow" ("Truncate"/"Overflow"), "lineSpacing", "fontStyle" ("Normal", "Bold",
// "Italic", "BoldAndItalic"), "supportRichText" (the markup of
// RichText: bold, italic, colour and size tags), "resizeTextForBestFit", "resizeTextMinSize",
// "resizeTextMaxSize", plus Graphic's.
#include <memory>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Font;

class Text : public Graphic, public ILayoutElement {
    ENGINE_TYPE(Text, Graphic)
public:
    static constexpr std::size_t MAX_TEXT_LENGTH = 16384;

    // Virtual so that texts with another source (a localisation key) can answer differently.
    virtual std::string text() const { return text_; }
    virtual void SetText(std::string_view value);

    Font* font() const;
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s);
    // The face of the whole text (rich text's bold and italic tags add to it).
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    bool supportRichText() const { return supportRichText_; }
    void SetSupportRichText(bool v);
    // Best fit: the mesh uses the largest size from resizeTextMinSize to resizeTextMaxSize at
    // which the lines fit the rectangle.
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool v);
    int resizeTextMinSize() const { return bestFitMin_; }
    void SetResizeTextMinSize(int size);
    int resizeTextMaxSize() const { return bestFitMax_; }
    void SetResizeTextMaxSize(int size);

    // The size the text needs, in local units: the longest line unwrapped, and the height of the
    // lines wrapped at the rectangle's width. Layout groups read these.
    float preferredWidth() override;
    float preferredHeight() override;
    float minWidth() override { return 0; }
    float minHeight() override { return 0; }

    // Where a caret before each character stands (TextLayout::Carets), for the laid-out text.
    std::vector<CaretStop> CaretStops();

    const Texture2D* mainTexture() const override;
    void OnLayoutResolved(const Rect& localRect, float pixelsPerUnit) override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    // The stored string, for subclasses that override text().
    const std::string& storedText() const { return text_; }

private:
    Font& EffectiveFont() const;
    int RasterSize(int fontSize) const;
    struct Settings;
    struct Prepared;

    std::string text_;
    std::shared_ptr<Font> font_;
    std::string fontName_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    float lineSpacing_ = 1;
    bool supportRichText_ = true;
    FontStyle fontStyle_ = FontStyle::Normal;
    bool bestFit_ = false;
    int bestFitMin_ = 10;
    int bestFitMax_ = 40;
};

}  // namespace engine
