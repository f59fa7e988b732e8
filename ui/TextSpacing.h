#pragma once
// TextSpacing: widens a text's letter spacing by moving every character of each line sideways,
// Spacing local units per character, around the line's start, centre or end as the text is
// aligned. It works on the text's triangle stream (six vertices per character, line feeds
// included) and writes the moved vertices back into the mesh. Field "Spacing".
#include <string_view>
#include <vector>

#include "engine/ui/BaseMeshEffect.h"

class TextSpacing : public engine::BaseMeshEffect {
    ENGINE_TYPE(TextSpacing, engine::BaseMeshEffect)
public:
    enum class HorizontalAligmentType { Left = 0, Center = 1, Right = 2 };

    // One line of the text in the triangle stream.
    class Line {
    public:
        Line(int startVertexIndex, int length)
            : StartVertexIndex(startVertexIndex),
              EndVertexIndex(startVertexIndex + length * 6 - 1),
              VertexCount(length * 6) {}
        const int StartVertexIndex;
        const int EndVertexIndex;
        const int VertexCount;
    };

    float Spacing = 1.0f;

    void ModifyMesh(engine::VertexHelper& vh) override;

    // The lines of `text` as the stream holds them: every line but the last counts its line feed.
    static std::vector<Line> LinesOf(std::string_view text);
    // The shift of stream vertex j of `line`.
    float ShiftOf(HorizontalAligmentType alignment, const Line& line, bool lastLine, int j) const;

    void Serialize(engine::Value& fields) const override;
    void Deserialize(const engine::Value& fields) override;
};
