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

	// Compiles and links (a stage's source may come in parts); false with the compiler's log.
	bool Build(const char* VertexSource, std::initializer_list<const char*> FragmentSource, FString& OutError);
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
	};
	constexpr int32 MaxLights = 16;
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
