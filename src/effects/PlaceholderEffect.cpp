/*
 * Builds an effect whose shader scales the input by Mix, alpha included, or, with Mode above 0.5,
 * writes its alpha to every channel.
 */
#include "effects/PlaceholderEffect.h"

namespace {
const char kSource[] = R"(
void main()
{
	vec4 c = texture( inputTexture, i_uv );
	fragColor = Mode > 0.5 ? vec4( c.a ) : c * clamp( Mix, 0.0, 1.0 );
}
)";
}  // namespace

PlaceholderEffect::PlaceholderEffect() {
  AppendParam(ffglqs::ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));
  AppendParam(ffglqs::ParamOption::Create("Mode", {{"Picture", 0.0f}, {"Alpha", 0.0f}}, 0));
  SetupEffect(kSource, 1, 8, 0);
}
