/*
 * Takes no settings from a template: the fields go straight to the unknown-field report.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/ui/FieldIO.h"

namespace engine {

void RectMask2D::Deserialize(const Value& fields) { uifields::ReportUnknownFields(*this, StaticTypeName(), fields); }

}  // namespace engine
