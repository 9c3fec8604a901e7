#include "GLShaders.h"

DEFINE_LOG_CATEGORY_STATIC(LogGLShaders, Log, All);

namespace
{
	bool CompileStage(GLenum Stage, std::initializer_list<const char*> Source, GLuint& OutShader, FString& OutError)
	{
		OutShader = glCreateShader(Stage);
		glShaderSource(OutShader, GLsizei(Source.size()), Source.begin(), nullptr);
		glCompileShader(OutShader);
		GLint Ok = GL_FALSE;
		glGetShaderiv(OutShader, GL_COMPILE_STATUS, &Ok);
		if (Ok == GL_TRUE)
		{
			return true;
		}
		char Log[4096] = {};
		glGetShaderInfoLog(OutShader, sizeof(Log) - 1, nullptr, Log);
		OutError = FString::Printf(TEXT("%s shader: %s"), Stage == GL_VERTEX_SHADER ? TEXT("vertex") : TEXT("fragment"), UTF8_TO_TCHAR(Log));
		glDeleteShader(OutShader);
		OutShader = 0;
		return false;
	}
}

FGLProgram::~FGLProgram()
{
	if (Program != 0)
	{
		glDeleteProgram(Program);
	}
}

bool FGLProgram::Build(const char* VertexSource, std::initializer_list<const char*> FragmentSource, FString& OutError)
{
	GLuint VS = 0;
	GLuint FS = 0;
	if (!CompileStage(GL_VERTEX_SHADER, {VertexSource}, VS, OutError) || !CompileStage(GL_FRAGMENT_SHADER, FragmentSource, FS, OutError))
	{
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
	glDeleteShader(VS);
	glDeleteShader(FS);
	GLint Ok = GL_FALSE;
	glGetProgramiv(Program, GL_LINK_STATUS, &Ok);
	if (Ok != GL_TRUE)
	{
		char Log[4096] = {};
		glGetProgramInfoLog(Program, sizeof(Log) - 1, nullptr, Log);
		OutError = FString::Printf(TEXT("link: %s"), UTF8_TO_TCHAR(Log));
		glDeleteProgram(Program);
		Program = 0;
		return false;
	}
	return true;
}

GLint FGLProgram::Uniform(const char* Name)
{
	const FString Key(UTF8_TO_TCHAR(Name));
	if (const GLint* Found = Locations.Find(Key))
	{
		return *Found;
	}
	const GLint Location = glGetUniformLocation(Program, Name);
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
	const char* const SurfaceVertex = R"GLSL(#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTangent;
layout(location = 3) in vec2 aUV0;
layout(location = 4) in vec2 aUV1;
layout(location = 5) in vec4 aColor;
layout(location = 8) in mat4 aInstance;

uniform mat4 uLocalToWorld;
uniform mat3 uNormalMatrix;
uniform bool uInstanced;
uniform mat4 uViewProjection;
uniform mat4 uShadowViewProjection;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUV0;
out vec2 vUV1;
out vec4 vColor;
out vec4 vShadowPosition;

void main()
{
	mat4 M = uInstanced ? uLocalToWorld * aInstance : uLocalToWorld;
	mat3 N = uInstanced ? transpose(inverse(mat3(M))) : uNormalMatrix;
	vec4 World = M * vec4(aPosition, 1.0);
	vWorldPosition = World.xyz;
	vNormal = N * aNormal;
	vTangent = vec4(mat3(M) * aTangent.xyz, aTangent.w);
	vUV0 = aUV0;
	vUV1 = aUV1;
	vColor = aColor;
	vShadowPosition = uShadowViewProjection * World;
	gl_Position = uViewProjection * World;
}
)GLSL";

	// Lights, sky light and the sun's shadow: what every lit surface (meshes and decals) reads.
	const char* const LightingFunctions = R"GLSL(
uniform vec3 uCameraPosition;
uniform int uNumLights;
uniform vec4 uLightPosition[16];
uniform vec4 uLightDirection[16];
uniform vec4 uLightColor[16];
uniform vec4 uLightCone[16];
uniform sampler2D uLightProfiles[4];

uniform vec3 uSkyColor;
uniform vec3 uSkyLowerColor;
uniform int uSkyFlags;
uniform samplerCube uSkyCube;
uniform float uSkyCubeMips;

uniform int uShadowLight;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;

const float PI = 3.14159265;

float DistributionGGX(float NdotH, float A)
{
	float A2 = A * A;
	float D = NdotH * NdotH * (A2 - 1.0) + 1.0;
	return A2 / (PI * D * D + 1e-7);
}

float VisibilitySmith(float NdotV, float NdotL, float A)
{
	float K = A * 0.5;
	float GV = NdotV / (NdotV * (1.0 - K) + K);
	float GL = NdotL / (NdotL * (1.0 - K) + K);
	return GV * GL / max(4.0 * NdotV * NdotL, 1e-4);
}

vec3 FresnelSchlick(float VdotH, vec3 F0)
{
	return F0 + (1.0 - F0) * pow(1.0 - VdotH, 5.0);
}

float ShadowFactor(vec4 ShadowPosition, vec3 N, vec3 L)
{
	vec3 P = ShadowPosition.xyz / ShadowPosition.w;
	P.xy = P.xy * 0.5 + 0.5;
	if (P.x <= 0.0 || P.x >= 1.0 || P.y <= 0.0 || P.y >= 1.0 || P.z >= 1.0)
	{
		return 1.0;
	}
	float Bias = 0.0015 + 0.003 * (1.0 - max(dot(N, L), 0.0));
	float Sum = 0.0;
	for (int Y = -1; Y <= 1; ++Y)
	{
		for (int X = -1; X <= 1; ++X)
		{
			Sum += texture(uShadowMap, vec3(P.xy + vec2(X, Y) * uShadowTexel, P.z - Bias));
		}
	}
	return Sum / 9.0;
}

float ProfileAt(int Profile, float Angle)
{
	if (Profile == 0) return texture(uLightProfiles[0], vec2(Angle, 0.5)).r;
	if (Profile == 1) return texture(uLightProfiles[1], vec2(Angle, 0.5)).r;
	if (Profile == 2) return texture(uLightProfiles[2], vec2(Angle, 0.5)).r;
	return texture(uLightProfiles[3], vec2(Angle, 0.5)).r;
}

// Metallic-roughness shading of a point: every light, then the sky's light.
vec3 ShadeSurface(vec3 Base, float Metallic, float Roughness, float Specular, vec3 N, vec3 WorldPosition, vec4 ShadowPosition)
{
	vec3 V = normalize(uCameraPosition - WorldPosition);
	Roughness = clamp(Roughness, 0.03, 1.0);
	float A = Roughness * Roughness;
	vec3 F0 = mix(vec3(0.08 * Specular), Base, Metallic);
	vec3 Diffuse = Base * (1.0 - Metallic);
	float NdotV = max(dot(N, V), 1e-4);
	vec3 Lo = vec3(0.0);
	for (int i = 0; i < uNumLights; ++i)
	{
		int Type = int(uLightPosition[i].w);
		vec3 L;
		float Attenuation = 1.0;
		if (Type == 0)
		{
			L = -uLightDirection[i].xyz;
		}
		else
		{
			vec3 ToLight = uLightPosition[i].xyz - WorldPosition;
			float Dist = length(ToLight);
			L = ToLight / max(Dist, 1e-4);
			float Radius = uLightDirection[i].w;
			if (Radius > 0.0 && Dist >= Radius)
			{
				continue;
			}
			float Ratio = Radius > 0.0 ? Dist / Radius : 0.0;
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
			float CosAxis = dot(-L, uLightDirection[i].xyz);
			if (Type == 2)
			{
				Attenuation *= clamp((CosAxis - uLightCone[i].x) * uLightCone[i].y, 0.0, 1.0);
			}
			else if (Type == 3)
			{
				Attenuation *= max(CosAxis, 0.0);
			}
			int Profile = int(uLightCone[i].z);
			if (Profile >= 0 && Profile < 4)
			{
				// The profile's texels run from along the light's axis to against it.
				Attenuation *= ProfileAt(Profile, acos(clamp(CosAxis, -1.0, 1.0)) / PI);
			}
		}
		float NdotL = dot(N, L);
		if (NdotL <= 0.0 || Attenuation <= 0.0)
		{
			continue;
		}
		if (i == uShadowLight)
		{
			Attenuation *= ShadowFactor(ShadowPosition, N, L);
		}
		vec3 H = normalize(V + L);
		float NdotH = max(dot(N, H), 0.0);
		vec3 F = FresnelSchlick(max(dot(V, H), 0.0), F0);
		vec3 Spec = F * DistributionGGX(NdotH, A) * VisibilitySmith(NdotV, NdotL, A) * uLightCone[i].w;
		Lo += ((1.0 - F) * Diffuse / PI + Spec) * uLightColor[i].rgb * Attenuation * NdotL;
	}
	// Light from the sky: its colour (or its cube map) as radiance from every direction.
	vec3 SkyDiffuse = uSkyColor;
	vec3 SkySpecular = uSkyColor;
	if ((uSkyFlags & 1) != 0)
	{
		SkyDiffuse = uSkyColor * textureLod(uSkyCube, N, uSkyCubeMips).rgb;
		SkySpecular = uSkyColor * textureLod(uSkyCube, reflect(-V, N), Roughness * uSkyCubeMips).rgb;
	}
	if ((uSkyFlags & 2) != 0)
	{
		SkyDiffuse = mix(SkyDiffuse, uSkyLowerColor, clamp(-N.z * 2.0 + 0.5, 0.0, 1.0));
	}
	vec3 EnvF = F0 + (max(vec3(1.0 - Roughness), F0) - F0) * pow(1.0 - NdotV, 5.0);
	return Lo + Diffuse * SkyDiffuse + EnvF * SkySpecular * (1.0 - Roughness * 0.7);
}
)GLSL";

	const char* const SurfaceFragment = R"GLSL(#version 450 core
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUV0;
in vec2 vUV1;
in vec4 vColor;
in vec4 vShadowPosition;
layout(location = 0) out vec4 oColor;

const int HAS_BASE_TEXTURE = 1;
const int HAS_NORMAL_TEXTURE = 2;
const int HAS_ROUGHNESS_TEXTURE = 4;
const int HAS_OPACITY_TEXTURE = 8;
const int OPACITY_FROM_ALPHA = 16;
const int HAS_EMISSIVE_TEXTURE = 32;
const int UNLIT = 64;
const int MASKED = 128;
const int TRANSLUCENT = 256;
const int NO_LIGHTING = 512;
const int WIREFRAME = 1024;

uniform int uFeatures;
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

// The material at a texture coordinate: base colour (with vertex colour), opacity, emission, roughness.
void ReadMaterial(vec2 UV, vec4 VertexColor, out vec4 Base, out float Opacity, out vec3 Emissive, out float Roughness)
{
	Base = uBaseColor * VertexColor;
	if ((uFeatures & HAS_BASE_TEXTURE) != 0)
	{
		Base *= texture(uBaseTexture, Placed(UV, uBaseUV));
	}
	Opacity = uOpacity;
	if ((uFeatures & HAS_OPACITY_TEXTURE) != 0)
	{
		vec4 O = texture(uOpacityTexture, Placed(UV, uOpacityUV));
		Opacity *= (uFeatures & OPACITY_FROM_ALPHA) != 0 ? O.a : O.r;
	}
	else if ((uFeatures & HAS_BASE_TEXTURE) != 0)
	{
		Opacity *= Base.a;
	}
	Emissive = uEmissive;
	if ((uFeatures & HAS_EMISSIVE_TEXTURE) != 0)
	{
		Emissive *= texture(uEmissiveTexture, Placed(UV, uEmissiveUV)).rgb;
	}
	Roughness = uRoughness;
	if ((uFeatures & HAS_ROUGHNESS_TEXTURE) != 0)
	{
		Roughness *= texture(uRoughnessTexture, Placed(UV, uRoughnessUV)).r;
	}
}
)GLSL";

	const char* const SurfaceFragmentBody = R"GLSL(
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
	vec4 Base;
	float Opacity;
	vec3 Emissive;
	float Roughness;
	ReadMaterial(vUV0, vColor, Base, Opacity, Emissive, Roughness);
	if ((uFeatures & MASKED) != 0 && Opacity < uMaskClip)
	{
		discard;
	}
	// The geometric normal from the triangle, facing the viewer on two-sided and back faces.
	vec3 FaceNormal = normalize(cross(dFdx(vWorldPosition), dFdy(vWorldPosition)));
	vec3 N = length(vNormal) > 1e-6 ? normalize(vNormal) : FaceNormal;
	if (!gl_FrontFacing)
	{
		N = -N;
	}
	if ((uFeatures & HAS_NORMAL_TEXTURE) != 0)
	{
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
	}
	vec3 Color = Base.rgb + Emissive;
	if ((uFeatures & (UNLIT | NO_LIGHTING)) == 0)
	{
		Color = ShadeSurface(Base.rgb, uMetallic, Roughness, uSpecular, N, vWorldPosition, vShadowPosition) + Emissive;
	}
	if (uFogEnabled)
	{
		Color = mix(Color, uFogColor.rgb, FogAmount(uCameraPosition, vWorldPosition));
	}
	if ((uFeatures & WIREFRAME) != 0)
	{
		Color = vec3(1.0);
	}
	oColor = vec4(Color, (uFeatures & TRANSLUCENT) != 0 ? Opacity : 1.0);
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

	const char* const DecalFragmentBody = R"GLSL(
uniform mat4 uWorldToDecal;
uniform mat4 uInverseViewProjection;
uniform mat4 uShadowViewProjection;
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
	vec2 NDC = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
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
	if ((uFeatures & (UNLIT | NO_LIGHTING)) == 0)
	{
		Color = ShadeSurface(Base.rgb, uMetallic, Roughness, uSpecular, N, WorldPosition, uShadowViewProjection * vec4(WorldPosition, 1.0)) + Emissive;
	}
	if (uFogEnabled)
	{
		vec3 Ray = WorldPosition - uCameraPosition;
		float Dist = length(Ray);
		if (Dist > uFogParams.w && (uFogCutoff <= 0.0 || Dist <= uFogCutoff))
		{
			Color = mix(Color, uFogColor.rgb, FogAlongRay(uCameraPosition, Ray / Dist, uFogParams.w, Dist));
		}
	}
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
uniform vec4 uSourceRect;
uniform float uExposure;
uniform vec3 uWhiteBalance;
uniform vec4 uSaturation;
uniform vec4 uContrast;
uniform vec4 uGain;
uniform bool uGrading;
uniform bool uTonemap;

void main()
{
	vec4 Scene = texture(uScene, uSourceRect.xy + vUV * uSourceRect.zw);
	vec3 X = max(Scene.rgb, vec3(0.0)) * uExposure;
	if (uGrading)
	{
		X *= uWhiteBalance;
		float Luma = dot(X, vec3(0.2126, 0.7152, 0.0722));
		X = max(mix(vec3(Luma), X, uSaturation.rgb * uSaturation.a), vec3(0.0));
		X = pow(X / 0.18, uContrast.rgb * uContrast.a) * 0.18;
		X *= uGain.rgb * uGain.a;
	}
	if (uTonemap)
	{
		X = clamp((X * (2.51 * X + 0.03)) / (X * (2.43 * X + 0.59) + 0.14), 0.0, 1.0);
	}
	else
	{
		X = clamp(X, 0.0, 1.0);
	}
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

	const char* const ShadowVertex = R"GLSL(#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 8) in mat4 aInstance;
uniform mat4 uLocalToWorld;
uniform bool uInstanced;
uniform mat4 uShadowViewProjection;
void main()
{
	mat4 M = uInstanced ? uLocalToWorld * aInstance : uLocalToWorld;
	gl_Position = uShadowViewProjection * (M * vec4(aPosition, 1.0));
}
)GLSL";

	const char* const ShadowFragment = R"GLSL(#version 450 core
void main() {}
)GLSL";
}
