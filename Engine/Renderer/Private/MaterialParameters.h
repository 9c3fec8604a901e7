// A material as the surface shader reads it: base colour, metallic, roughness, specular, opacity,
// emission and their textures, taken from the material's parameters by the names the master
// materials use, plus blend mode, shading model and sides.
#pragma once

#include "CoreMinimal.h"
#include "Engine/MaterialEnums.h"
#include "Math/Vector4.h"

class UMaterialInterface;
class UTexture;
class UWorld;

struct FResolvedTexture
{
	UTexture* Texture = nullptr;
	// Texture coordinates are UV * Scale + Offset (XY offset, ZW scale).
	FVector4f Transform = FVector4f(0.f, 0.f, 1.f, 1.f);
};

// The most mirror panes one material shows (its slots 0 to 5).
constexpr int32 MaxMirrorPanes = 6;
// The most clipping planes that cut one material (the collection's slots 0 to 7).
constexpr int32 MaxClipPlanes = 8;

// One pane's live reflection: the capture and where a point of the mirror lies in it,
// u = (P . Right.xyz - Right.w) / Size.x and v = (Up.w - P . Up.xyz) / Size.y, on the plane
// P . Plane.xyz = Plane.w.
struct FResolvedMirrorPane
{
	UTexture* Texture = nullptr;
	FVector4f Right = FVector4f(0.f, 0.f, 0.f, 0.f);
	FVector4f Up = FVector4f(0.f, 0.f, 0.f, 0.f);
	FVector4f Size = FVector4f(1.f, 1.f, 0.f, 0.f);
	FVector4f Plane = FVector4f(0.f, 0.f, 0.f, 0.f);
};

struct FResolvedMaterial
{
	FLinearColor BaseColor = FLinearColor(1.f, 1.f, 1.f, 1.f);
	float Metallic = 0.f;
	float Roughness = 0.5f;
	float Specular = 0.5f;
	float Opacity = 1.f;
	FLinearColor Emissive = FLinearColor(0.f, 0.f, 0.f, 0.f);
	FResolvedTexture BaseColorTexture;
	FResolvedTexture NormalTexture;
	float NormalStrength = 1.f;
	FResolvedTexture RoughnessTexture;
	FResolvedTexture OpacityTexture;
	// The opacity texture's alpha channel holds the opacity (else its red channel does).
	bool bOpacityFromAlpha = false;
	FResolvedTexture EmissiveTexture;
	EBlendMode BlendMode = BLEND_Opaque;
	bool bTwoSided = false;
	bool bUnlit = false;
	float OpacityMaskClipValue = 0.3333f;
	// Only surface materials draw on meshes (post-process, UI and decal domains do not).
	bool bSurface = true;
	// The master's camera-facing halo quads (UMaterial::bFaceCameraHalo).
	bool bFaceCameraHalo = false;
	// Live reflections: the panes' captures ("MirrorTexture" and its slots) blended over the
	// surface by "MirrorCaptureAmount", and a cube capture ("MirrorCube") by "MirrorCubeAmount".
	// Only the slots up to the first without a capture count; an amount of 0 shows none.
	FResolvedMirrorPane MirrorPanes[MaxMirrorPanes];
	int32 NumMirrorPanes = 0;
	float MirrorCaptureAmount = 0.f;
	UTexture* MirrorCube = nullptr;
	float MirrorCubeAmount = 0.f;
	// The planes that cut the material away this frame: a world point P is not drawn where
	// P . Plane.xyz > Plane.w.
	FVector4f ClipPlanes[MaxClipPlanes];
	int32 NumClipPlanes = 0;

	bool IsTranslucent() const { return BlendMode != BLEND_Opaque && BlendMode != BLEND_Masked; }
};

// Null reads as the engine's default surface material. The clipping planes are read from the
// world's instance of the material's collection (none without a world).
FResolvedMaterial ResolveMaterial(const UMaterialInterface* Material, UWorld* World = nullptr);
