// The renderer's GLSL programs: the surface program (every mesh, lit or unlit, with fog), the
// background (sky and far fog), the post-process pass (exposure, grading, tone mapping) and the
// copy to the window.
#pragma once

#include "CoreMinimal.h"
#include "GLIncludes.h"

#include <initializer_list>

class FGLProgram
{
public:
	FGLProgram() = default;
	~FGLProgram();
	FGLProgram(const FGLProgram&) = delete;
	FGLProgram& operator=(const FGLProgram&) = delete;

	// Compiles and links (a stage's source may come in parts; Defines, when given, follow the first
	// part's #version line in both stages); false with the compiler's log.
	bool Build(const char* VertexSource, std::initializer_list<const char*> FragmentSource, FString& OutError, const char* Defines = nullptr);
	void Use() const { glUseProgram(Program); }
	// Location of a uniform (cached); -1 when the program has none of that name.
	GLint Uniform(const char* Name);
	GLuint GetHandle() const { return Program; }

private:
	GLuint Program = 0;
	TMap<FString, GLint> Locations;
};

namespace GLShaderSource
{
	// Vertex attribute locations of the surface program.
	enum EAttribute : GLuint
	{
		Position = 0,
		Normal = 1,
		Tangent = 2,
		UV0 = 3,
		UV1 = 4,
		Color = 5,
		// Four columns of the instance transform.
		Instance0 = 8,
	};
	// Texture units of the surface program.
	enum ETextureUnit : GLint
	{
		BaseColorUnit = 0,
		NormalUnit = 1,
		RoughnessUnit = 2,
		OpacityUnit = 3,
		EmissiveUnit = 4,
		SkyCubeUnit = 5,
		ShadowUnit = 6,
		SceneDepthUnit = 11,
		// Light profiles take the units from here on.
		FirstProfileUnit = 7,
		// A mirror material's pane captures (one unit per slot, MaxMirrorSlots of them) and its cube.
		FirstMirrorUnit = 12,
		MirrorCubeUnit = 18,
	};
	constexpr int32 MaxMirrorSlots = 6;
	constexpr int32 MaxLights = 16;

	// What a variant of the surface (and decal) program compiles in: the material's inputs, then
	// the lights and effects of the view, then the instancing of the draw.
	enum ESurfaceVariant : uint32
	{
		BaseTextureBit = 1 << 0,
		NormalTextureBit = 1 << 1,
		RoughnessTextureBit = 1 << 2,
		OpacityTextureBit = 1 << 3,
		OpacityFromAlphaBit = 1 << 4,
		EmissiveTextureBit = 1 << 5,
		UnlitBit = 1 << 6,
		MaskedBit = 1 << 7,
		TranslucentBit = 1 << 8,
		NoLightingBit = 1 << 9,
		WireframeBit = 1 << 10,
		DirectionalLightsBit = 1 << 11,
		PointLightsBit = 1 << 12,
		SpotLightsBit = 1 << 13,
		RectLightsBit = 1 << 14,
		LightProfilesBit = 1 << 15,
		SunShadowBit = 1 << 16,
		SkyCubeBit = 1 << 17,
		SkyLowerHemisphereBit = 1 << 18,
		FogBit = 1 << 19,
		InstancedBit = 1 << 20,
		// The mesh has no normals (each triangle is shaded with its face normal) or has colours.
		FaceNormalsBit = 1 << 21,
		VertexColorsBit = 1 << 22,
		// The material turns each instance's plane to the camera and draws a halo ring on it.
		FaceCameraHaloBit = 1 << 23,
		// The material shows live reflections: its panes' captures, its cube capture.
		MirrorCaptureBit = 1 << 24,
		MirrorCubeBit = 1 << 25,
		// Clipping planes cut the material away.
		ClipPlanesBit = 1 << 26,
		// The bits that only matter to lit surfaces.
		LightingBits = DirectionalLightsBit | PointLightsBit | SpotLightsBit | RectLightsBit | LightProfilesBit | SunShadowBit | SkyCubeBit
			| SkyLowerHemisphereBit,
	};
	constexpr int32 VariantBits = 27;
	// One "#define NAME 0|1" line per variant bit.
	FString SurfaceVariantDefines(uint32 Variant);
	constexpr int32 MaxProfiles = 4;

	extern const char* const SurfaceVertex;
	extern const char* const FogFunctions;
	extern const char* const LightingFunctions;
	extern const char* const DecalVertex;
	extern const char* const DecalFragmentBody;
	extern const char* const SurfaceFragment;
	extern const char* const SurfaceFragmentBody;
	extern const char* const FullScreenVertex;
	extern const char* const BackgroundFragment;
	extern const char* const BackgroundFragmentBody;
	extern const char* const PostProcessFragment;
	extern const char* const PresentFragment;
	extern const char* const ShadowVertex;
	extern const char* const ShadowFragment;
}
