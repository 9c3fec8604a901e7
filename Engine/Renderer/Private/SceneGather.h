// What one view of a family draws, collected from the world on the game thread: the primitives'
// sections with their materials, the lights, the sky, the fog, the atmosphere and the blended
// post-process settings. Nothing here touches the graphics API.
#pragma once

#include "CoreMinimal.h"
#include "MaterialParameters.h"
#include "Math/Box.h"
#include "Math/Matrix.h"
#include "PrimitiveSceneProxy.h"
#include "Templates/SharedPointer.h"

class FSceneView;
class FSceneViewFamily;
class UTextureCube;
class UTextureLightProfile;
class USkyLightComponent;
struct FEngineShowFlags;

struct FDrawItem
{
	const FPrimitiveSceneProxy* Proxy = nullptr;
	TSharedPtr<const FRenderMeshData> Mesh;
	FRenderMeshSection Section;
	// Index into FGatheredScene::Materials.
	int32 MaterialIndex = 0;
	FMatrix LocalToWorld;
	FBox WorldBounds = FBox(ForceInit);
	// Distance of the bounds' centre from the view (translucent sorting).
	double ViewDistance = 0.0;
	int32 SortPriority = 0;
};

enum class EGatheredLightType : uint8
{
	Directional = 0,
	Point = 1,
	Spot = 2,
	Rect = 3,
};

struct FGatheredLight
{
	EGatheredLightType Type = EGatheredLightType::Point;
	FVector Position = FVector::ZeroVector;
	// The direction the light travels (directional) or its axis (spot, rect).
	FVector Direction = FVector(1, 0, 0);
	// Colour times intensity: lux for directional lights, candelas for the others.
	FLinearColor Color = FLinearColor::Black;
	float AttenuationRadius = 0.f;
	// 0: inverse squared falloff; otherwise the exponent of the radius falloff.
	float FalloffExponent = 0.f;
	float CosOuter = -1.f;
	float CosInner = -1.f;
	float SpecularScale = 1.f;
	UTextureLightProfile* Profile = nullptr;
	bool bCastShadows = false;
};

struct FGatheredSky
{
	bool bPresent = false;
	// Radiance from the sky: the light's colour times its intensity.
	FLinearColor Color = FLinearColor::Black;
	UTextureCube* Cubemap = nullptr;
	const USkyLightComponent* Component = nullptr;
	bool bCapturedScene = false;
	bool bLowerHemisphere = false;
	FLinearColor LowerHemisphereColor = FLinearColor::Black;
};

struct FGatheredFog
{
	bool bEnabled = false;
	FLinearColor Inscattering = FLinearColor::Black;
	float Density = 0.f;
	float HeightFalloff = 0.f;
	float Height = 0.f;
	float MaxOpacity = 1.f;
	float StartDistance = 0.f;
	float CutoffDistance = 0.f;
};

struct FGatheredPostProcess
{
	// Linear multiplier of scene colour before the curve (from the exposure compensation).
	float Exposure = 1.f;
	FVector4f Saturation = FVector4f(1, 1, 1, 1);
	FVector4f Contrast = FVector4f(1, 1, 1, 1);
	FVector4f Gain = FVector4f(1, 1, 1, 1);
	float WhiteTemp = 6500.f;
	float WhiteTint = 0.f;
};

struct FGatheredDecal
{
	// The unit box (-1..1) to the world, and back.
	FMatrix DecalToWorld;
	FMatrix WorldToDecal;
	int32 MaterialIndex = 0;
	int32 SortOrder = 0;
	float Fade = 1.f;
};

struct FGatheredScene
{
	TArray<FDrawItem> Opaque;
	// Back to front.
	TArray<FDrawItem> Translucent;
	TArray<FResolvedMaterial> Materials;
	// Lower sort order first (drawn over by the higher ones).
	TArray<FGatheredDecal> Decals;
	TArray<FGatheredLight> Lights;
	FGatheredSky Sky;
	FGatheredFog Fog;
	bool bAtmosphere = false;
	FGatheredPostProcess PostProcess;
	// Box around the opaque primitives that cast shadows.
	FBox ShadowCasterBounds = FBox(ForceInit);
	int32 NumTriangles = 0;
	// The world's debug lines of this frame (none in scene captures); null: none.
	const TArray<struct FBatchedLine>* DebugLines = nullptr;
	// The world's time, and whether a scene capture draws (for the primitives' last render times).
	float WorldTime = 0.f;
	bool bSceneCapture = false;
};

// The show flags the renderer reads (defaults when the family names none).
struct FRenderFlags
{
	bool Rendering = true;
	bool Lighting = true;
	bool DirectionalLights = true;
	bool PointLights = true;
	bool SpotLights = true;
	bool SkyLighting = true;
	bool Fog = true;
	bool Atmosphere = true;
	bool Translucency = true;
	bool PostProcessing = true;
	bool Tonemapper = true;
	bool ColorGrading = true;
	bool DynamicShadows = true;
	bool Wireframe = false;
	bool StaticMeshes = true;
	bool Decals = true;
	bool InstancedStaticMeshes = true;

	static FRenderFlags FromFamily(const FSceneViewFamily& Family);
};

// The longest light list the surface shader takes; directional lights come first, then the local
// lights nearest to the view.
constexpr int32 GMaxGatheredLights = 16;

void GatherScene(const FSceneViewFamily& Family, const FSceneView& View, const FRenderFlags& Flags, FGatheredScene& Out);
