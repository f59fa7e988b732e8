/*
 * Makes the interface's component types known to the engine and supplies the makers that turn file
 * bytes into textures, sprites and fonts. RegisterUiTypes is the way in: it registers the types,
 * then the makers. The makers follow one contract: they return the object, or null with the reason
 * in error.
 */
#include "engine/ui/UiTypes.h"

#include "engine/assets/AssetTypes.h"
#include "engine/core/RectTransform.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Font.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputFieldCaret.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

namespace {
void RegisterAssetMakers() {
    // The last argument is the address of a function, not a fixed number, so the size limit can be
    // asked for when it is needed.
    AssetTypes::Register(
        "Texture2D",
        [](std::string name, const std::vector<std::uint8_t>& bytes, std::string& error) {
            // Held as a pointer to Object so that the lambda's return type is the base type. A
            // null result is returned as it is, with error set.
            std::shared_ptr<Object> t = Texture2D::FromPNG(std::move(name), bytes);
            if (!t) error = "not a PNG image the engine takes";
            return t;
        },
        {}, &Texture2D::MaxPngFileBytes);
    AssetTypes::Register(
        "Sprite",
        [](std::string name, const std::vector<std::uint8_t>& bytes, std::string& error) {
            // The name is copied here, not moved, because SetName still needs it below.
            auto t = Texture2D::FromPNG(name, bytes);
            if (!t) {
                error = "not a PNG image the engine takes";
                // Must be spelled as an Object pointer: the lambda has two returns, and their
                // types have to agree for its return type to be deduced. The cast at the end is
                // there for the same reason.
                return std::shared_ptr<Object>();
            }
            // Passes on the local reference, so t must not be used after this line.
            auto s = Sprite::FromTexture(std::move(t));
            s->SetName(std::move(name));
            return std::static_pointer_cast<Object>(s);
        },
        {}, &Texture2D::MaxPngFileBytes);
    // Takes the bytes by value, unlike the PNG makers, so that they can be moved into the font
    // without another copy. No size limit is given here.
    AssetTypes::Register("Font", [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) {
        std::shared_ptr<Object> f = Font::FromBytes(std::move(name), std::move(bytes));
        if (!f) error = "FreeType cannot open the font";
        return f;
    });
}
}  // namespace

// General types stand ahead of the more special ones, such as Graphic before Text and Image, or
// LayoutGroup before the horizontal, vertical and grid groups; keep to that when adding a type.
void RegisterUiTypes() {
    RegisterType<RectTransform>();
    RegisterType<Canvas>();
    RegisterType<CanvasScaler>();
    RegisterType<CanvasGroup>();
    RegisterType<GraphicRaycaster>();
    RegisterType<RectMask2D>();
    RegisterType<Graphic>();
    RegisterType<BaseMeshEffect>();
    RegisterType<Text>();
    RegisterType<Image>();
    RegisterType<Selectable>();
    RegisterType<Button>();
    RegisterType<Slider>();
    RegisterType<Toggle>();
    RegisterType<ToggleGroup>();
    RegisterType<EventSystem>();
    RegisterType<EventTrigger>();
    RegisterType<InputField>();
    RegisterType<InputFieldCaret>();
    RegisterType<Shadow>();
    RegisterType<Outline>();
    RegisterType<Scrollbar>();
    RegisterType<ScrollRect>();
    RegisterType<LayoutElement>();
    RegisterType<LayoutGroup>();
    RegisterType<HorizontalOrVerticalLayoutGroup>();
    RegisterType<HorizontalLayoutGroup>();
    RegisterType<VerticalLayoutGroup>();
    RegisterType<GridLayoutGroup>();
    RegisterType<ContentSizeFitter>();
    RegisterType<AspectRatioFitter>();
    RegisterAssetMakers();
}

}  // namespace engine
