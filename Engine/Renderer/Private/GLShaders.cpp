/*
 * Compiles and links GL programs and holds the GLSL text they are built from. A fragment stage may
 * be split into pieces: the first carries the #version line, later ones add functions and finally
 * a main, so the order handed to Build matters. SurfaceVariantDefines turns a bit mask into
 * #define lines, Build gives the same lines to both stages, and #if blocks then drop what a draw
 * does not need. Uniforms can vanish with them, so locations are looked up by name through a cache
 * that also remembers absent ones. Building, lookup and destruction need a current GL context.
 */
#include "GLShaders.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogGLShaders, Log, All);

namespace
{
	// Compiles one stage from several strings, which GL joins in order without copying them
	// together here first. On success the caller owns OutShader. On failure the shader is already
	// deleted, OutShader is 0 and OutError names the stage, so the caller has nothing to free for
	// it.
	bool CompileStage(GLenum Stage, std::initializer_list<const char*> Source, const char* Defines, GLuint& OutShader, FString& OutError)
	{
		// Defines go right after the first part's #version line.
		TArray<const char*> Parts;
		// Runs parallel to Parts, one length for each pointer. A length of -1 tells GL that the
		// string ends at its null terminator; a real length lets a string be cut short without
		// copying it.
		TArray<GLint> Lengths;
		for (const char* Part : Source)
		{
			// GLSL accepts only comments and white space before #version, so the defines cannot
			// simply be put in front. The match is exact and looks at the first part alone: a
			// first part that starts with a line break or a space does not match, and the defines
			// are then left out. This is why the #version sources open directly after the raw
			// string's parenthesis.
			if (Parts.Num() == 0 && Defines != nullptr && strncmp(Part, "#version", 8) == 0)
			{
				const char* LineEnd = strchr(Part, '\n');
				// The count includes the line break, so the first define starts on a line of its
				// own. For "#version 450 core" the break is at offset 17 and the length is 18.
				const GLint VersionLength = LineEnd ? GLint(LineEnd - Part + 1) : GLint(strlen(Part));
				// The first part becomes three strings: the version line, the defines, and the
				// rest of the same text from just past the version line. A driver that reports
				// string numbers in its log therefore counts the next piece as string 3, not 1.
				Parts.Add(Part);
				Lengths.Add(VersionLength);
				Parts.Add(Defines);
				Lengths.Add(-1);
				Parts.Add(Part + VersionLength);
				Lengths.Add(-1);
				continue;
			}
			Parts.Add(Part);
			Lengths.Add(-1);
		}
		OutShader = glCreateShader(Stage);
		// GL copies the text during this call, so neither the arrays nor the caller's strings and
		// defines need to outlive it.
		glShaderSource(OutShader, GLsizei(Parts.Num()), Parts.GetData(), Lengths.GetData());
		glCompileShader(OutShader);
		GLint Ok = GL_FALSE;
		// glCompileShader reports nothing itself; a failed compile shows only in this status.
		glGetShaderiv(OutShader, GL_COMPILE_STATUS, &Ok);
		if (Ok == GL_TRUE)
		{
			return true;
		}
		char Log[4096] = {};
		// The buffer starts zeroed and a longer log is cut to fit, so Log is a terminated string
		// whatever the driver writes, even nothing.
		glGetShaderInfoLog(OutShader, sizeof(Log) - 1, nullptr, Log);
		OutError = FString::Printf(TEXT("%s shader: %s"), Stage == GL_VERTEX_SHADER ? TEXT("vertex") : TEXT("fragment"), UTF8_TO_TCHAR(Log));
		glDeleteShader(OutShader);
		// Build tells a live shader from a failed one by this zero.
		OutShader = 0;
		return false;
	}
}

// Deletes the program on the context that is current at the time, so a built program has to go
// before its context does. One that was never built, or whose build failed, holds 0 and makes no
// GL call.
FGLProgram::~FGLProgram()
{
	if (Program != 0)
	{
		glDeleteProgram(Program);
	}
}

// Builds the program from one vertex string and the fragment pieces in order. Defines reach both
// stages, which keeps the vertex outputs and fragment inputs under the same #if in step; defining
// something for one stage alone could leave an input without its output. On failure Program is 0
// and OutError holds the log of the first step that failed.
bool FGLProgram::Build(const char* VertexSource, std::initializer_list<const char*> FragmentSource, FString& OutError, const char* Defines)
{
	GLuint VS = 0;
	GLuint FS = 0;
	// The fragment stage is compiled only when the vertex stage succeeded, so an error in the
	// vertex source hides any in the fragment source until it is corrected.
	if (!CompileStage(GL_VERTEX_SHADER, {VertexSource}, Defines, VS, OutError) || !CompileStage(GL_FRAGMENT_SHADER, FragmentSource, Defines, FS, OutError))
	{
		// VS is nonzero here only when the fragment stage was the one that failed. FS needs no
		// such check, because CompileStage has already released it.
		if (VS != 0)
		{
			glDeleteShader(VS);
		}
		return false;
	}
	Program = glCreateProgram();
	glAttachShader(Program, VS);
	glAttachShader(Program, FS);
	glLinkProgram(Program);
	// The shaders are still attached, so GL only marks them for deletion and frees them together
	// with the program. Doing it before the status check covers the failed link as well.
	glDeleteShader(VS);
	glDeleteShader(FS);
	GLint Ok = GL_FALSE;
	glGetProgramiv(Program, GL_LINK_STATUS, &Ok);
	// Two stages that compile can still fail to link, for example when a fragment input has no
	// matching vertex output or a uniform is declared with different types in the two stages.
	if (Ok != GL_TRUE)
	{
		char Log[4096] = {};
		glGetProgramInfoLog(Program, sizeof(Log) - 1, nullptr, Log);
		OutError = FString::Printf(TEXT("link: %s"), UTF8_TO_TCHAR(Log));
		glDeleteProgram(Program);
		// Keeps the destructor from deleting the same name a second time.
		Program = 0;
		return false;
	}
	return true;
}

// Returns the location of a uniform, asking GL only the first time a name is used. Call it after
// Build has succeeded: with Program at 0 the answer is -1, and that would be remembered for the
// name.
GLint FGLProgram::Uniform(const char* Name)
{
	const FString Key(UTF8_TO_TCHAR(Name));
	if (const GLint* Found = Locations.Find(Key))
	{
		return *Found;
	}
	const GLint Location = glGetUniformLocation(Program, Name);
	// A location of -1 is stored too, so a uniform that the variant leaves out, or that the GLSL
	// compiler removed, costs one query and not one per draw. GL ignores glUniform calls on -1, so
	// callers can set a uniform without knowing whether the variant has it.
	Locations.Add(Key, Location);
	return Location;
}

namespace GLShaderSource
{
	// Exponential height fog, shared by the surfaces and the background: density falls off with
	// height; distances and heights in units of 10 m.
	const char* const FogFunctions = R"GLSL(
uniform bool uFogEnabled;
uniform vec4 uFogColor;
uniform vec4 uFogParams;
uniform float uFogCutoff;

float FogAlongRay(vec3 Camera, vec3 Dir, float Start, float End)
{
	float Length = (End - Start) / 1000.0;
	float Falloff = uFogParams.y;
	float H0 = max(((Camera.z + Dir.z * Start) - uFogParams.z) / 1000.0 * Falloff, -60.0);
	float DZ = Dir.z * Length * Falloff;
	float Line = abs(DZ) > 1e-4 ? (1.0 - exp(-min(DZ, 80.0))) / DZ : 1.0 - 0.5 * DZ;
	float Integral = uFogParams.x * exp(-H0) * Length * Line;
	return clamp(1.0 - exp(-Integral), 0.0, uFogColor.a);
}
)GLSL";
	// Matrices arrive as the engine stores them (row vectors), which GLSL reads transposed; so the
	// products below run right to left: clip = ViewProjection * LocalToWorld * Instance * position.
	// Variants (the defines of SurfaceVariantDefines) leave out what a draw does not use.
	const char* const SurfaceVertex = R"GLSL(#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec2 aUV0;
layout(location = 5) in vec4 aColor;
layout(location = 8) in mat4 aInstance;

uniform mat4 uLocalToWorld;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
// LocalToWorld then ViewProjection, in one.
uniform mat4 uLocalToClip;
#if FACE_CAMERA_HALO
// The camera's right and up directions in the world.
uniform vec3 uViewRight;
uniform vec3 uViewUp;
#endif

out vec3 vWorldPosition;
out vec2 vUV0;
#if !FACE_NORMALS
out vec3 vNormal;
#endif
#if HAS_NORMAL_TEXTURE
out vec4 vTangent;
#endif
#if VERTEX_COLORS
out vec4 vColor;
#endif
#if SUN_SHADOW
// The point's place in the sun's shadow map. Its projection is orthographic, so the place varies
// linearly over a triangle: set per vertex, it costs less than a transform per pixel.
uniform mat4 uShadowViewProjection;
out vec3 vShadowPosition;
#endif

void main()
{
#if INSTANCED
	mat4 M = uLocalToWorld * aInstance;
#else
	mat4 M = uLocalToWorld;
#endif
	vec4 World = M * vec4(aPosition, 1.0);
#if FACE_CAMERA_HALO
	// The plane keeps its centre and size and turns to the camera: its X along the view's right,
	// its Y along the view's up.
	float FacingScale = length(M[0].xyz);
	World = vec4((M * vec4(0.0, 0.0, 0.0, 1.0)).xyz + (uViewRight * aPosition.x + uViewUp * aPosition.y) * FacingScale, 1.0);
#endif
	vWorldPosition = World.xyz;
#if SUN_SHADOW
	vShadowPosition = (uShadowViewProjection * World).xyz;
#endif
	vUV0 = aUV0;
#if !FACE_NORMALS
#if INSTANCED
	vNormal = transpose(inverse(mat3(M))) * aNormal;
#else
	vNormal = uNormalMatrix * aNormal;
#endif
#endif
#if HAS_NORMAL_TEXTURE
	vTangent = vec4(mat3(M) * aTangent.xyz, aTangent.w);
#endif
#if VERTEX_COLORS
	vColor = aColor;
#endif
#if INSTANCED || FACE_CAMERA_HALO
	gl_Position = uViewProjection * World;
#else
	gl_Position = uLocalToClip * vec4(aPosition, 1.0);
#endif
}
)GLSL";

	// Lights, sky light and the sun's shadow: what every lit surface (meshes and decals) reads.
	// Directional lights come first in the list; the sun that casts the shadow is the first of them.
	const char* const LightingFunctions = R"GLSL(
uniform vec3 uCameraPosition;
uniform int uNumLights;
uniform int uNumDirectionalLights;
uniform vec4 uLightPosition[16];
uniform vec4 uLightDirection[16];
uniform vec4 uLightColor[16];
uniform vec4 uLightCone[16];
#if LIGHT_PROFILES
uniform sampler2D uLightProfiles[4];
#endif

uniform vec3 uSkyColor;
uniform vec3 uSkyLowerColor;
#if SKY_CUBE
uniform samplerCube uSkyCube;
uniform float uSkyCubeMips;
#endif

#if SUN_SHADOW
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
#endif

const float PI = 3.14159265;

// The GGX distribution times the Smith visibility term, in one division.
float SpecularDV(float NdotH, float NdotV, float NdotL, float A)
{
	float A2 = A * A;
	float D = NdotH * NdotH * (A2 - 1.0) + 1.0;
	float K = A * 0.5;
	float Vis = (NdotV * (1.0 - K) + K) * (NdotL * (1.0 - K) + K);
	return A2 / max(4.0 * PI * D * D * Vis, 1e-7);
}

float Pow5(float X)
{
	float X2 = X * X;
	return X2 * X2 * X;
}

vec3 FresnelSchlick(float VdotH, vec3 F0)
{
	return F0 + (1.0 - F0) * Pow5(1.0 - VdotH);
}

#if SUN_SHADOW
uniform mat4 uShadowViewProjection;

// One filtered compare: the four nearest texels of the map, weighted by distance. The map's
// projection is orthographic, so the point's place in it needs no division.
#if SHADOW_POSITION_VARYING
in vec3 vShadowPosition;
#endif

float ShadowFactor(vec3 WorldPosition, vec3 N, vec3 L)
{
#if SHADOW_POSITION_VARYING
	vec3 P = vShadowPosition;
#else
	vec3 P = (uShadowViewProjection * vec4(WorldPosition, 1.0)).xyz;
#endif
	P.xy = P.xy * 0.5 + 0.5;
	if (P.x <= 0.0 || P.x >= 1.0 || P.y <= 0.0 || P.y >= 1.0 || P.z >= 1.0)
	{
		return 1.0;
	}
	float Bias = 0.0015 + 0.003 * (1.0 - max(dot(N, L), 0.0));
	return textureLod(uShadowMap, vec3(P.xy, P.z - Bias), 0.0);
}
#endif

#if LIGHT_PROFILES
float ProfileAt(int Profile, float Angle)
{
	if (Profile == 0) return texture(uLightProfiles[0], vec2(Angle, 0.5)).r;
	if (Profile == 1) return texture(uLightProfiles[1], vec2(Angle, 0.5)).r;
	if (Profile == 2) return texture(uLightProfiles[2], vec2(Angle, 0.5)).r;
	return texture(uLightProfiles[3], vec2(Angle, 0.5)).r;
}
#endif

// What one light reflects towards the viewer.
vec3 Reflected(int i, vec3 L, float Attenuation, vec3 N, vec3 V, float NdotV, float A, vec3 F0, vec3 Diffuse)
{
	float NdotL = max(dot(N, L), 0.0);
	vec3 H = normalize(V + L);
	float NdotH = max(dot(N, H), 0.0);
	vec3 F = FresnelSchlick(max(dot(V, H), 0.0), F0);
	vec3 Specular = F * (SpecularDV(NdotH, NdotV, NdotL, A) * uLightCone[i].w);
	return ((1.0 - F) * Diffuse / PI + Specular) * uLightColor[i].rgb * (Attenuation * NdotL);
}

// Metallic-roughness shading of a point: every light, then the sky's light.
vec3 ShadeSurface(vec3 Base, float Metallic, float Roughness, float Specular, vec3 N, vec3 WorldPosition)
{
	vec3 V = normalize(uCameraPosition - WorldPosition);
	Roughness = clamp(Roughness, 0.03, 1.0);
	float A = Roughness * Roughness;
	vec3 F0 = mix(vec3(0.08 * Specular), Base, Metallic);
	vec3 Diffuse = Base * (1.0 - Metallic);
	float NdotV = max(dot(N, V), 1e-4);
	vec3 Lo = vec3(0.0);
#if DIRECTIONAL_LIGHTS
	{
		// The first directional light (the one that casts the shadow map, when there is one).
		vec3 L = -uLightDirection[0].xyz;
#if SUN_SHADOW
		float Shadow = ShadowFactor(WorldPosition, N, L);
#else
		float Shadow = 1.0;
#endif
		Lo += Reflected(0, L, Shadow, N, V, NdotV, A, F0, Diffuse);
	}
	for (int i = 1; i < uNumDirectionalLights; ++i)
	{
		Lo += Reflected(i, -uLightDirection[i].xyz, 1.0, N, V, NdotV, A, F0, Diffuse);
	}
#endif
#if POINT_LIGHTS || SPOT_LIGHTS || RECT_LIGHTS
	for (int i = uNumDirectionalLights; i < uNumLights; ++i)
	{
		int Type = int(uLightPosition[i].w);
		vec3 ToLight = uLightPosition[i].xyz - WorldPosition;
		float Dist = length(ToLight);
		vec3 L = ToLight / max(Dist, 1e-4);
		float Radius = uLightDirection[i].w;
		float Ratio = Radius > 0.0 ? Dist / Radius : 0.0;
		float Attenuation;
		if (uLightColor[i].w <= 0.0)
		{
			// Inverse squared in metres, windowed to the attenuation radius.
			float Meters = Dist / 100.0;
			float Window = clamp(1.0 - Ratio * Ratio * Ratio * Ratio, 0.0, 1.0);
			Attenuation = Window * Window / max(Meters * Meters, 1e-4);
		}
		else
		{
			Attenuation = pow(clamp(1.0 - Ratio * Ratio, 0.0, 1.0), uLightColor[i].w);
		}
		if (Radius > 0.0 && Dist >= Radius)
		{
			Attenuation = 0.0;
		}
		float CosAxis = dot(-L, uLightDirection[i].xyz);
#if SPOT_LIGHTS
		if (Type == 2)
		{
			Attenuation *= clamp((CosAxis - uLightCone[i].x) * uLightCone[i].y, 0.0, 1.0);
		}
#endif
#if RECT_LIGHTS
		if (Type == 3)
		{
			Attenuation *= max(CosAxis, 0.0);
		}
#endif
#if LIGHT_PROFILES
		int Profile = int(uLightCone[i].z);
		if (Profile >= 0 && Profile < 4)
		{
			// The profile's texels run from along the light's axis to against it.
			Attenuation *= ProfileAt(Profile, acos(clamp(CosAxis, -1.0, 1.0)) / PI);
		}
#endif
		Lo += Reflected(i, L, Attenuation, N, V, NdotV, A, F0, Diffuse);
	}
#endif
	// Light from the sky: its colour (or its cube map) as radiance from every direction.
	vec3 SkyDiffuse = uSkyColor;
	vec3 SkySpecular = uSkyColor;
#if SKY_CUBE
	SkyDiffuse = uSkyColor * textureLod(uSkyCube, N, uSkyCubeMips).rgb;
	SkySpecular = uSkyColor * textureLod(uSkyCube, reflect(-V, N), Roughness * uSkyCubeMips).rgb;
#endif
#if SKY_LOWER_HEMISPHERE
	SkyDiffuse = mix(SkyDiffuse, uSkyLowerColor, clamp(-N.z * 2.0 + 0.5, 0.0, 1.0));
#endif
	vec3 EnvF = F0 + (max(vec3(1.0 - Roughness), F0) - F0) * Pow5(1.0 - NdotV);
	return Lo + Diffuse * SkyDiffuse + EnvF * SkySpecular * (1.0 - Roughness * 0.7);
}
)GLSL";

	// First piece of the lit fragment stages, for surfaces and decals alike: it has the #version
	// line, the output and ReadMaterial. Opacity is uOpacity times the opacity texture when there
	// is one (0.5 with a texel of 0.4 gives 0.2), else times the base alpha if there is a base
	// texture; with neither texture the base colour's alpha has no effect. The halo is clear
	// within 0.35 of the way from the centre to an edge's middle, fullest at 0.7 and gone at 1.0.
	// In MirrorCapture the UV is clamped, so points outside a pane take its border colour.
	const char* const SurfaceFragment = R"GLSL(#version 450 core
layout(location = 0) out vec4 oColor;

uniform vec4 uBaseColor;
uniform float uMetallic;
uniform float uRoughness;
uniform float uSpecular;
uniform float uOpacity;
uniform float uMaskClip;
uniform float uNormalStrength;
uniform vec3 uEmissive;
uniform vec4 uBaseUV;
uniform vec4 uNormalUV;
uniform vec4 uRoughnessUV;
uniform vec4 uOpacityUV;
uniform vec4 uEmissiveUV;
uniform sampler2D uBaseTexture;
uniform sampler2D uNormalTexture;
uniform sampler2D uRoughnessTexture;
uniform sampler2D uOpacityTexture;
uniform sampler2D uEmissiveTexture;

vec2 Placed(vec2 UV, vec4 T) { return UV * T.zw + T.xy; }

#if CLIP_PLANES
// A world point P is cut away where P . xyz > w for any of the planes.
uniform vec4 uClipPlanes[8];
uniform int uClipPlaneCount;
#endif

#if MIRROR_CAPTURE
// The panes' captures. A point of the mirror lies in its pane's capture at
// u = (P . Right.xyz - Right.w) / Size.x, v = (Up.w - P . Up.xyz) / Size.y.
uniform sampler2D uMirrorTextures[6];
uniform vec4 uMirrorRight[6];
uniform vec4 uMirrorUp[6];
uniform vec4 uMirrorSize[6];
uniform vec4 uMirrorPlane[6];
uniform int uMirrorPaneCount;
uniform float uMirrorCaptureAmount;

// The colour with the reflection of the pane whose plane lies nearest to the point.
vec3 MirrorCapture(vec3 P, vec3 Color)
{
	int Best = 0;
	float BestDistance = 3.4e38;
	for (int i = 0; i < 6; ++i)
	{
		float Distance = abs(dot(P, uMirrorPlane[i].xyz) - uMirrorPlane[i].w);
		if (i < uMirrorPaneCount && Distance < BestDistance)
		{
			Best = i;
			BestDistance = Distance;
		}
	}
	vec2 UV = vec2((dot(P, uMirrorRight[Best].xyz) - uMirrorRight[Best].w) / max(uMirrorSize[Best].x, 1e-4),
		(uMirrorUp[Best].w - dot(P, uMirrorUp[Best].xyz)) / max(uMirrorSize[Best].y, 1e-4));
	UV = clamp(UV, 0.0, 1.0);
	vec3 Reflection = Color;
	// Samplers are indexed with the loop's own index only.
	for (int i = 0; i < 6; ++i)
	{
		if (i == Best)
		{
			Reflection = textureLod(uMirrorTextures[i], UV, 0.0).rgb;
		}
	}
	return mix(Color, Reflection, uMirrorCaptureAmount);
}
#endif
#if MIRROR_CUBE
uniform samplerCube uMirrorCube;
uniform float uMirrorCubeAmount;
#endif

// The material at a texture coordinate: base colour (with vertex colour), opacity, emission, roughness.
void ReadMaterial(vec2 UV, vec4 VertexColor, out vec4 Base, out float Opacity, out vec3 Emissive, out float Roughness)
{
	Base = uBaseColor * VertexColor;
#if HAS_BASE_TEXTURE
	Base *= texture(uBaseTexture, Placed(UV, uBaseUV));
#endif
	Opacity = uOpacity;
#if HAS_OPACITY_TEXTURE
	vec4 O = texture(uOpacityTexture, Placed(UV, uOpacityUV));
#if OPACITY_FROM_ALPHA
	Opacity *= O.a;
#else
	Opacity *= O.r;
#endif
#elif HAS_BASE_TEXTURE
	Opacity *= Base.a;
#endif
	Emissive = uEmissive;
#if HAS_EMISSIVE_TEXTURE
	Emissive *= texture(uEmissiveTexture, Placed(UV, uEmissiveUV)).rgb;
#endif
#if FACE_CAMERA_HALO
	// A soft ring about two thirds of the way out: the objects inside stay visible, their
	// surroundings glow.
	float FromCentre = length(UV - vec2(0.5)) * 2.0;
	Opacity *= smoothstep(0.35, 0.7, FromCentre) * (1.0 - smoothstep(0.7, 1.0, FromCentre));
#endif
	Roughness = uRoughness;
#if HAS_ROUGHNESS_TEXTURE
	Roughness *= texture(uRoughnessTexture, Placed(UV, uRoughnessUV)).r;
#endif
}
)GLSL";

	// Last piece for surfaces. LightingFunctions and FogFunctions must come before it; FogAmount
	// is compiled even when FOG is 0, so the fog piece is needed then too. A normal texel of (0.5,
	// 0.5, 1) decodes to (0, 0, 1) and leaves N as it was, and meshes without tangents get a frame
	// from derivatives. The order of the colour steps matters: reflections replace the shaded
	// colour, fog then covers them over the distance to the mirror, and wireframe overrides
	// everything. The cube reflection needs N, so it exists only in lit variants, while pane
	// captures also work unlit.
	const char* const SurfaceFragmentBody = R"GLSL(
in vec3 vWorldPosition;
in vec2 vUV0;
#if !FACE_NORMALS
in vec3 vNormal;
#endif
#if HAS_NORMAL_TEXTURE
in vec4 vTangent;
#endif
#if VERTEX_COLORS
in vec4 vColor;
#endif

float FogAmount(vec3 Camera, vec3 Point)
{
	vec3 Ray = Point - Camera;
	float Dist = length(Ray);
	if (Dist <= uFogParams.w || (uFogCutoff > 0.0 && Dist > uFogCutoff))
	{
		return 0.0;
	}
	return FogAlongRay(Camera, Ray / max(Dist, 1e-4), uFogParams.w, Dist);
}

void main()
{
#if CLIP_PLANES
	for (int i = 0; i < uClipPlaneCount; ++i)
	{
		if (dot(vWorldPosition, uClipPlanes[i].xyz) > uClipPlanes[i].w)
		{
			discard;
		}
	}
#endif
	vec4 Base;
	float Opacity;
	vec3 Emissive;
	float Roughness;
#if VERTEX_COLORS
	ReadMaterial(vUV0, vColor, Base, Opacity, Emissive, Roughness);
#else
	ReadMaterial(vUV0, vec4(1.0), Base, Opacity, Emissive, Roughness);
#endif
#if MASKED
	if (Opacity < uMaskClip)
	{
		discard;
	}
#endif
	vec3 Color = Base.rgb + Emissive;
#if !UNLIT && !NO_LIGHTING
	// The geometric normal from the triangle, facing the viewer on two-sided and back faces.
#if FACE_NORMALS
	vec3 N = normalize(cross(dFdx(vWorldPosition), dFdy(vWorldPosition)));
#else
	vec3 N = normalize(vNormal);
#endif
	if (!gl_FrontFacing)
	{
		N = -N;
	}
#if HAS_NORMAL_TEXTURE
	vec3 T;
	vec3 B;
	if (length(vTangent.xyz) > 1e-6)
	{
		T = normalize(vTangent.xyz - N * dot(N, vTangent.xyz));
		B = cross(N, T) * (vTangent.w < 0.0 ? -1.0 : 1.0);
	}
	else
	{
		// A frame from the screen-space derivatives of position and UV.
		vec3 DP1 = dFdx(vWorldPosition);
		vec3 DP2 = dFdy(vWorldPosition);
		vec2 DUV1 = dFdx(vUV0);
		vec2 DUV2 = dFdy(vUV0);
		vec3 DP2Perp = cross(DP2, N);
		vec3 DP1Perp = cross(N, DP1);
		T = DP2Perp * DUV1.x + DP1Perp * DUV2.x;
		B = DP2Perp * DUV1.y + DP1Perp * DUV2.y;
		float InvMax = inversesqrt(max(dot(T, T), dot(B, B)) + 1e-12);
		T *= InvMax;
		B *= InvMax;
	}
	vec3 TN = texture(uNormalTexture, Placed(vUV0, uNormalUV)).xyz * 2.0 - 1.0;
	TN.xy *= uNormalStrength;
	N = normalize(T * TN.x + B * TN.y + N * max(TN.z, 1e-3));
#endif
	Color = ShadeSurface(Base.rgb, uMetallic, Roughness, uSpecular, N, vWorldPosition) + Emissive;
#if MIRROR_CUBE
	// A curved mirror shows its cube capture in the direction of the reflected view.
	Color = mix(Color, textureLod(uMirrorCube, reflect(normalize(vWorldPosition - uCameraPosition), N), 0.0).rgb, uMirrorCubeAmount);
#endif
#endif
#if MIRROR_CAPTURE
	Color = MirrorCapture(vWorldPosition, Color);
#endif
#if FOG
	Color = mix(Color, uFogColor.rgb, FogAmount(uCameraPosition, vWorldPosition));
#endif
#if WIREFRAME
	Color = vec3(1.0);
#endif
#if TRANSLUCENT
	oColor = vec4(Color, Opacity);
#else
	oColor = vec4(Color, 1.0);
#endif
}
)GLSL";

	// Decals: a box drawn over the opaque picture; each pixel inside the box takes the decal's
	// material, projected along the box's X axis, lit like a surface facing the pixel's normal.
	const char* const DecalVertex = R"GLSL(#version 450 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uDecalToWorld;
uniform mat4 uViewProjection;
void main()
{
	gl_Position = uViewProjection * (uDecalToWorld * vec4(aPosition, 1.0));
}
)GLSL";

	// Last piece for decals, after the same material, lighting and fog pieces. Depth is 0 where
	// nothing was drawn, so those pixels take no decal. The depth is fetched at the pixel's own
	// coordinates, so the copy must match the target pixel for pixel. Y is flipped on the way to
	// clip space: 150 in a viewport 600 high gives -0.5, then 0.5, in the upper half. In the box's
	// space, where it spans -1 to 1, a point at Y -1 and Z 1 gets UV (0, 0), and the centre gets
	// (0.5, 0.5).
	const char* const DecalFragmentBody = R"GLSL(
uniform mat4 uWorldToDecal;
uniform mat4 uInverseViewProjection;
uniform sampler2D uSceneDepth;
uniform vec4 uViewport;
uniform float uFade;

void main()
{
	float Depth = texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r;
	if (Depth <= 0.0)
	{
		discard;
	}
	// The picture's rows count from the top; clip space has +Y at the top.
	vec2 NDC = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
	NDC.y = -NDC.y;
	vec4 W = uInverseViewProjection * vec4(NDC, Depth, 1.0);
	vec3 WorldPosition = W.xyz / W.w;
	vec3 Local = (uWorldToDecal * vec4(WorldPosition, 1.0)).xyz;
	if (any(greaterThan(abs(Local), vec3(1.0))))
	{
		discard;
	}
	vec4 Base;
	float Opacity;
	vec3 Emissive;
	float Roughness;
	ReadMaterial(vec2(Local.y, -Local.z) * 0.5 + 0.5, vec4(1.0), Base, Opacity, Emissive, Roughness);
	Opacity *= uFade;
	if (Opacity <= 0.0)
	{
		discard;
	}
	vec3 N = normalize(cross(dFdx(WorldPosition), dFdy(WorldPosition)));
	if (dot(N, uCameraPosition - WorldPosition) < 0.0)
	{
		N = -N;
	}
	vec3 Color = Base.rgb + Emissive;
#if !UNLIT && !NO_LIGHTING
	Color = ShadeSurface(Base.rgb, uMetallic, Roughness, uSpecular, N, WorldPosition) + Emissive;
#endif
#if FOG
	{
		vec3 Ray = WorldPosition - uCameraPosition;
		float Dist = length(Ray);
		if (Dist > uFogParams.w && (uFogCutoff <= 0.0 || Dist <= uFogCutoff))
		{
			Color = mix(Color, uFogColor.rgb, FogAlongRay(uCameraPosition, Ray / Dist, uFogParams.w, Dist));
		}
	}
#endif
	oColor = vec4(Color, Opacity);
}
)GLSL";

	// One triangle that covers the screen; UV 0..1 over the viewport.
	const char* const FullScreenVertex = R"GLSL(#version 450 core
out vec2 vUV;
void main()
{
	vec2 P = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
	vUV = P;
	gl_Position = vec4(P * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

	// What is seen where no surface is: the atmosphere's sky (when there is one) and fog far away.
	const char* const BackgroundFragment = R"GLSL(#version 450 core
in vec2 vUV;
layout(location = 0) out vec4 oColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform bool uAtmosphere;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
)GLSL";

	// Follows FogFunctions. The view ray goes from the camera through the pixel's point at clip
	// depth 1, the near plane. An upward component of 0.25 has a root of 0.5, so the sky is midway
	// between horizon and zenith; -0.25 is already full ground colour. The sun's glow keeps about
	// 0.89 of its peak one degree from its centre and about 0.05 at five degrees. The brightness
	// floor of 0.05 keeps the sky visible under a black sun. Alpha stays 0 where neither sky nor
	// fog is drawn, and a fog cutoff turns the background's fog off entirely.
	const char* const BackgroundFragmentBody = R"GLSL(
void main()
{
	vec4 Near = uInverseViewProjection * vec4(vUV * 2.0 - 1.0, 1.0, 1.0);
	vec3 Dir = normalize(Near.xyz / Near.w - uCameraPosition);
	vec3 Color = vec3(0.0);
	float Alpha = 0.0;
	if (uAtmosphere)
	{
		float Up = clamp(Dir.z, -1.0, 1.0);
		vec3 Zenith = vec3(0.15, 0.3, 0.75);
		vec3 Horizon = vec3(0.6, 0.72, 0.9);
		vec3 Ground = vec3(0.25, 0.24, 0.22);
		vec3 Sky = Up >= 0.0 ? mix(Horizon, Zenith, pow(Up, 0.5)) : mix(Horizon, Ground, clamp(-Up * 4.0, 0.0, 1.0));
		float Sun = pow(max(dot(Dir, -uSunDirection), 0.0), 800.0) * 20.0;
		Color = Sky * max(dot(uSunColor, vec3(0.333)), 0.05) * 0.4 + uSunColor * Sun;
		Alpha = 1.0;
	}
	if (uFogEnabled && uFogCutoff <= 0.0)
	{
		// Fog along the whole ray (to 100 km): full opacity towards the horizon, thinner upwards.
		float Fog = FogAlongRay(uCameraPosition, Dir, uFogParams.w, 1e7);
		Color = mix(Color, uFogColor.rgb, Fog);
		Alpha = max(Alpha, Fog);
	}
	oColor = vec4(Color, Alpha);
}
)GLSL";

	// Exposure, white balance, saturation, contrast and gain, then the filmic curve.
	const char* const PostProcessFragment = R"GLSL(#version 450 core
in vec2 vUV;
layout(location = 0) out vec4 oColor;
uniform sampler2D uScene;
uniform float uExposure;
uniform vec3 uWhiteBalance;
uniform vec4 uSaturation;
uniform vec4 uContrast;
uniform vec4 uGain;

void main()
{
	// The scene picture has the size of the output: pixel for pixel.
	vec4 Scene = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0);
	vec3 X = max(Scene.rgb, vec3(0.0)) * uExposure;
#if GRADING
	X *= uWhiteBalance;
	float Luma = dot(X, vec3(0.2126, 0.7152, 0.0722));
	X = max(mix(vec3(Luma), X, uSaturation.rgb * uSaturation.a), vec3(0.0));
	X = pow(X / 0.18, uContrast.rgb * uContrast.a) * 0.18;
	X *= uGain.rgb * uGain.a;
#endif
#if TONEMAP
	X = clamp((X * (2.51 * X + 0.03)) / (X * (2.43 * X + 0.59) + 0.14), 0.0, 1.0);
#else
	X = clamp(X, 0.0, 1.0);
#endif
	oColor = vec4(X, Scene.a);
}
)GLSL";

	// Copies a picture to the window, sRGB encoded.
	const char* const PresentFragment = R"GLSL(#version 450 core
in vec2 vUV;
layout(location = 0) out vec4 oColor;
uniform sampler2D uImage;
uniform bool uFlipY;
uniform bool uEncodeSRGB;

void main()
{
	vec2 UV = uFlipY ? vec2(vUV.x, 1.0 - vUV.y) : vUV;
	vec4 C = texture(uImage, UV);
	vec3 L = clamp(C.rgb, 0.0, 1.0);
	if (uEncodeSRGB)
	{
		L = mix(L * 12.92, 1.055 * pow(L, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), L));
	}
	oColor = vec4(L, 1.0);
}
)GLSL";

	// Places casters with the same matrix product as SurfaceVertex, so a shadow falls from where
	// the mesh is drawn; a change to how instances are placed belongs in both. The attribute
	// locations agree as well, which lets one vertex layout serve both programs. The instance
	// matrix takes four locations, 8 to 11, one for each column.
	const char* const ShadowVertex = R"GLSL(#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 8) in mat4 aInstance;
uniform mat4 uLocalToWorld;
uniform mat4 uShadowViewProjection;
void main()
{
#if INSTANCED
	mat4 M = uLocalToWorld * aInstance;
#else
	mat4 M = uLocalToWorld;
#endif
	gl_Position = uShadowViewProjection * (M * vec4(aPosition, 1.0));
}
)GLSL";

	// Has no output because the shadow map needs only depth, which the rasteriser writes by
	// itself. Nothing is discarded here, so each triangle drawn with it casts as solid.
	const char* const ShadowFragment = R"GLSL(#version 450 core
void main() {}
)GLSL";

	// Turns a variant mask into the define block that Build inserts. SHADOW_POSITION_VARYING,
	// which LightingFunctions tests under SUN_SHADOW, has no bit here and needs a define of its
	// own beside these.
	FString SurfaceVariantDefines(uint32 Variant)
	{
		// The position in this list is the bit number: HAS_BASE_TEXTURE is bit 0, MASKED bit 7,
		// SUN_SHADOW bit 16 and CLIP_PLANES bit 26. The names must also match the #if tests in the
		// GLSL letter for letter, as a renamed one no longer reaches its block.
		static const char* const Names[] = {"HAS_BASE_TEXTURE", "HAS_NORMAL_TEXTURE", "HAS_ROUGHNESS_TEXTURE", "HAS_OPACITY_TEXTURE", "OPACITY_FROM_ALPHA",
			"HAS_EMISSIVE_TEXTURE", "UNLIT", "MASKED", "TRANSLUCENT", "NO_LIGHTING", "WIREFRAME", "DIRECTIONAL_LIGHTS", "POINT_LIGHTS", "SPOT_LIGHTS",
			"RECT_LIGHTS", "LIGHT_PROFILES", "SUN_SHADOW", "SKY_CUBE", "SKY_LOWER_HEMISPHERE", "FOG", "INSTANCED", "FACE_NORMALS", "VERTEX_COLORS", "FACE_CAMERA_HALO",
			"MIRROR_CAPTURE", "MIRROR_CUBE", "CLIP_PLANES"};
		// Catches a bit added without a name, or the reverse. It compares counts only, so two
		// names in swapped places still compile and switch on each other's code.
		static_assert(sizeof(Names) / sizeof(Names[0]) == VariantBits, "one name per variant bit");
		FString Defines;
		// Bits past the last name are ignored, so the decal flag that the renderer keeps in the
		// top bit of its variant keys leaves no trace in the text.
		for (int32 Bit = 0; Bit < VariantBits; ++Bit)
		{
			// Names that are off are written too, as 0, because GLSL, unlike C, does not take an
			// undefined name in #if as 0. A mask of 0x81 gives HAS_BASE_TEXTURE 1 and MASKED 1,
			// with 0 for the others. The line break in the format keeps each define on its own
			// line.
			Defines += FString::Printf(TEXT("#define %s %d\n"), UTF8_TO_TCHAR(Names[Bit]), (Variant >> Bit) & 1);
		}
		return Defines;
	}
}
