/*
 * Collects what one view of a world needs for drawing into an FGatheredScene: lights, sky, fog,
 * decals, materials, mesh sections and post-process settings. GatherScene makes one pass over the
 * visible actors' registered components, sorts them by kind and filters them through the render
 * flags, the view family's lists and the proxies' own visibility rules. Mesh sections refer to
 * materials by index into a list that holds each material once. After the pass the local lights,
 * translucent items and decals are ordered, and the post-process volumes are blended into one set
 * of values.
 */
#include "SceneGather.h"

#include "Components/AtmosphericFogComponent.h"
#include "Components/DecalComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/ExponentialHeightFogComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SkyLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "DrawDebugHelpers.h"
#include "Engine/PostProcessVolume.h"
#include "Engine/Scene.h"
#include "Engine/TextureLightProfile.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"
#include "SceneRendering.h"
#include "ShowFlags.h"
#include "Templates/Casts.h"

namespace
{
	// 1 candela in the engine's unitless brightness.
	constexpr float UnitlessPerCandela = 50.f;

	// An actor counts as owned by itself. The limit of 16 links ends the walk even if the owners
	// form a ring; a null Actor is owned by nobody.
	bool IsOwnedBy(const AActor* Actor, const AActor* Owner)
	{
		for (int32 Depth = 0; Actor != nullptr && Depth < 16; ++Depth, Actor = Actor->GetOwner())
		{
			if (Actor == Owner)
			{
				return true;
			}
		}
		return false;
	}

	bool ShouldDraw(const UPrimitiveComponent* Comp, const FPrimitiveSceneProxy& Proxy, const FSceneViewFamily& Family, const FSceneView& View)
	{
		if (!Proxy.ShouldRenderInMainPass())
		{
			return false;
		}
		// The flag decides, not the list's length: with the flag set and an empty list nothing is
		// drawn.
		if (Family.bUseShowOnlyList && !Family.ShowOnlyComponents.Contains(Comp))
		{
			return false;
		}
		if (Family.HiddenComponents.Contains(Comp))
		{
			return false;
		}
		// Two opposite filters: a capture skips what hides from captures, any other view skips
		// what exists only for them.
		if (Family.bIsSceneCapture ? Proxy.IsHiddenInSceneCapture() : Proxy.IsVisibleInSceneCaptureOnly())
		{
			return false;
		}
		const AActor* Owner = Proxy.GetOwner();
		// Owner rules need someone who is looking. Without a view actor nobody is the owner, so
		// owner-only components vanish while owner-hidden ones are drawn.
		if (View.ViewActor != nullptr)
		{
			const bool bOwned = IsOwnedBy(Owner, View.ViewActor);
			if ((Proxy.IsOwnerNoSee() && bOwned) || (Proxy.IsOnlyOwnerSee() && !bOwned))
			{
				return false;
			}
		}
		else if (Proxy.IsOnlyOwnerSee())
		{
			return false;
		}
		return true;
	}

	// The level of detail for the view: the forced one, else the last whose screen size the
	// bounds still reach.
	int32 ChooseLOD(const FPrimitiveSceneProxy& Proxy, const FSceneView& View, const FBox& WorldBounds)
	{
		const TArray<FMeshLODRenderData>& LODs = Proxy.GetLODs();
		if (LODs.Num() <= 1)
		{
			return 0;
		}
		if (Proxy.GetForcedLOD() >= 0)
		{
			// A forced level beyond the list is held to the last one: level 5 of a mesh with three
			// levels gives 2.
			return FMath::Min(Proxy.GetForcedLOD(), LODs.Num() - 1);
		}
		const double Radius = WorldBounds.GetExtent().Size();
		// At least one unit, so a camera at the centre of the bounds does not divide by zero.
		const double Distance = FMath::Max(FVector::Dist(WorldBounds.GetCenter(), View.ViewLocation), 1.0);
		// Fraction of the view's height that the bounds' diameter covers.
		const double ScreenSize = 2.0 * Radius * View.ProjectionMatrix.M[1][1] * 0.5 / Distance;
		int32 Chosen = 0;
		for (int32 i = 1; i < LODs.Num(); ++i)
		{
			// Level i takes over once the size drops below the threshold of the level before it.
			// Radius 100 at distance 1000 with a projection scale of 1 gives 0.1; with thresholds
			// 0.5, 0.2 and 0.05 that passes the first two and picks level 2. The loop does not
			// stop early, so the last match wins.
			if (ScreenSize < LODs[i - 1].ScreenSize)
			{
				Chosen = i;
			}
		}
		return Chosen;
	}

	// Brings the different light units to candelas so that the lights can be compared.
	// HalfConeRadians matters only for spot lights in lumens.
	float ToCandelas(const ULocalLightComponent& Light, float HalfConeRadians)
	{
		switch (Light.IntensityUnits)
		{
		case ELightUnits::Candelas:
			return Light.Intensity;
		case ELightUnits::Lumens:
			if (Light.IsA<USpotLightComponent>())
			{
				// Divides the flux by the cone's solid angle, 2 pi (1 - cos): a half angle of 60
				// degrees gives pi, so 1000 lumens become about 318 candelas. The lower bound
				// avoids a division by zero for a closed cone.
				return Light.Intensity / (2.f * UE_PI * FMath::Max(1.f - FMath::Cos(HalfConeRadians), 1e-4f));
			}
			// A point light spreads over the full sphere, so 1000 lumens give about 80 candelas; a
			// rect light is divided by pi, which gives about 318.
			return Light.Intensity / (Light.IsA<URectLightComponent>() ? UE_PI : 4.f * UE_PI);
		case ELightUnits::EV:
			// Each step doubles the light: 3 gives 1 candela and 5 gives 4.
			return FMath::Pow(2.f, Light.Intensity - 3.f);
		case ELightUnits::Nits:
			if (const URectLightComponent* Rect = Cast<const URectLightComponent>(&Light))
			{
				// Luminance times area, with the sides in centimetres and 10000 square centimetres
				// to the square metre: 100 nits on 100 by 50 give 50 candelas.
				return Light.Intensity * Rect->SourceWidth * Rect->SourceHeight / 10000.f;
			}
			return Light.Intensity;
		default:
			// Unitless brightness: 5000 becomes 100 candelas.
			return Light.Intensity / UnitlessPerCandela;
		}
	}

	FLinearColor LightColorOf(const ULightComponent& Light, float Scale)
	{
		FLinearColor C = Light.GetLightColor();
		if (Light.bUseTemperature)
		{
			// A warm or cool tint from the temperature relative to daylight.
			const float T = FMath::Clamp(Light.Temperature, 1700.f, 12000.f);
			// Runs from 1 at 1700 K through 0 at 6500 K to -1 for the coolest lights. At 1 red is
			// multiplied by 1.25 and blue by 0.4; at -1 red by 0.8 and blue by 1.2. Green stays as
			// it is.
			const float Warm = FMath::Clamp((6500.f - T) / 4800.f, -1.f, 1.f);
			C.R *= 1.f + FMath::Max(Warm, 0.f) * 0.25f - FMath::Max(-Warm, 0.f) * 0.2f;
			C.B *= 1.f - FMath::Max(Warm, 0.f) * 0.6f + FMath::Max(-Warm, 0.f) * 0.2f;
		}
		return FLinearColor(C.R * Scale, C.G * Scale, C.B * Scale, 1.f);
	}

	// Directional lights go straight into Out.Lights, while local ones go into Local, because
	// GatherScene must sort them by distance before it appends them. A sky light fills Out.Sky
	// instead.
	void GatherLight(ULightComponentBase* Base, const FRenderFlags& Flags, FGatheredScene& Out, TArray<FGatheredLight>& Local)
	{
		// Applies before any profile is read, so a light that takes its brightness from an IES
		// profile still needs an intensity above 0.
		if (!Base->bAffectsWorld || Base->Intensity <= 0.f)
		{
			return;
		}
		if (USkyLightComponent* Sky = Cast<USkyLightComponent>(Base))
		{
			// There is room for one sky light; the first one met is used and later ones are
			// ignored.
			if (!Flags.SkyLighting || Out.Sky.bPresent)
			{
				return;
			}
			Out.Sky.bPresent = true;
			Out.Sky.Component = Sky;
			const FLinearColor C = Sky->GetLightColor();
			Out.Sky.Color = FLinearColor(C.R * Sky->Intensity, C.G * Sky->Intensity, C.B * Sky->Intensity, 1.f);
			Out.Sky.bCapturedScene = Sky->SourceType == SLS_CapturedScene;
			Out.Sky.Cubemap = Sky->SourceType == SLS_SpecifiedCubemap ? Sky->Cubemap.Get() : nullptr;
			Out.Sky.bLowerHemisphere = Sky->bLowerHemisphereIsBlack;
			Out.Sky.LowerHemisphereColor = Sky->LowerHemisphereColor;
			return;
		}
		ULightComponent* Light = Cast<ULightComponent>(Base);
		if (Light == nullptr)
		{
			return;
		}
		FGatheredLight G;
		G.SpecularScale = Light->SpecularScale;
		// Both switches must be on, since the shadows are drawn dynamically.
		G.bCastShadows = Light->CastShadows && Light->CastDynamicShadows;
		const FTransform& T = Light->GetComponentTransform();
		G.Position = T.GetLocation();
		G.Direction = T.GetUnitAxis(EAxis::X);
		if (Light->IsA<UDirectionalLightComponent>())
		{
			if (!Flags.DirectionalLights)
			{
				return;
			}
			G.Type = EGatheredLightType::Directional;
			G.Color = LightColorOf(*Light, Light->Intensity);
			Out.Lights.Add(G);
			return;
		}
		ULocalLightComponent* LocalLight = Cast<ULocalLightComponent>(Light);
		if (LocalLight == nullptr)
		{
			return;
		}
		// A placeholder for lights without a cone; only the spot branch narrows it.
		float HalfCone = UE_PI;
		if (USpotLightComponent* Spot = Cast<USpotLightComponent>(Light))
		{
			if (!Flags.SpotLights)
			{
				return;
			}
			G.Type = EGatheredLightType::Spot;
			HalfCone = Spot->GetHalfConeAngle();
			G.CosOuter = FMath::Cos(HalfCone);
			// The inner angle is in degrees and the half cone in radians. It is held to the outer
			// angle, so an inner 50 with an outer 40 becomes 40 and the inner cone never reaches
			// outside the outer one.
			G.CosInner = FMath::Cos(FMath::DegreesToRadians(FMath::Clamp(Spot->InnerConeAngle, 0.f, FMath::RadiansToDegrees(HalfCone))));
		}
		else if (Light->IsA<URectLightComponent>())
		{
			// Rect lights have no flag of their own here and follow the one for point lights.
			if (!Flags.PointLights)
			{
				return;
			}
			G.Type = EGatheredLightType::Rect;
		}
		else
		{
			if (!Flags.PointLights)
			{
				return;
			}
			G.Type = EGatheredLightType::Point;
		}
		G.AttenuationRadius = LocalLight->AttenuationRadius;
		if (const UPointLightComponent* Point = Cast<UPointLightComponent>(Light))
		{
			// 0 stands for inverse-square falloff, so a real exponent is kept at 0.01 or more to
			// remain distinguishable from it.
			G.FalloffExponent = Point->bUseInverseSquaredFalloff ? 0.f : FMath::Max(Point->LightFalloffExponent, 0.01f);
		}
		float Candelas = ToCandelas(*LocalLight, HalfCone);
		if (UTextureLightProfile* Profile = Light->IESTexture.Get())
		{
			G.Profile = Profile;
			if (Light->bUseIESBrightness && Profile->Brightness > 0.f)
			{
				// The profile's brightness replaces the converted intensity altogether: brightness
				// 800 with scale 0.5 gives 400 candelas. The multiplier below applies in either
				// case.
				Candelas = Profile->Brightness * Light->IESBrightnessScale;
			}
			Candelas *= Profile->TextureMultiplier;
		}
		G.Color = LightColorOf(*Light, Candelas);
		Local.Add(G);
	}

	// Applies the overridden values of one settings block with a weight (1: replace).
	void BlendPostProcess(const FPostProcessSettings& S, float Weight, FPostProcessSettings& Out)
	{
		Weight = FMath::Clamp(Weight, 0.f, 1.f);
		// Needed for the exposure method, which is copied rather than blended: without this exit a
		// volume of weight 0 would still change it.
		if (Weight <= 0.f)
		{
			return;
		}
		// Moves from the value so far towards the new one: from 1 to 2 with weight 0.25 gives
		// 1.25. Because the start is the result of earlier blocks, the order of the calls matters.
		auto LerpVec = [Weight](const FVector4& From, const FVector4& To) { return From + (To - From) * Weight; };
		if (S.bOverride_AutoExposureMethod)
		{
			// A method has no halfway value, so any weight above 0 takes it over completely.
			Out.AutoExposureMethod = S.AutoExposureMethod;
		}
		if (S.bOverride_AutoExposureBias)
		{
			Out.AutoExposureBias = FMath::Lerp(Out.AutoExposureBias, S.AutoExposureBias, Weight);
		}
		if (S.bOverride_ColorSaturation)
		{
			Out.ColorSaturation = LerpVec(Out.ColorSaturation, S.ColorSaturation);
		}
		if (S.bOverride_ColorContrast)
		{
			Out.ColorContrast = LerpVec(Out.ColorContrast, S.ColorContrast);
		}
		if (S.bOverride_ColorGain)
		{
			Out.ColorGain = LerpVec(Out.ColorGain, S.ColorGain);
		}
		if (S.bOverride_WhiteTemp)
		{
			Out.WhiteTemp = FMath::Lerp(Out.WhiteTemp, S.WhiteTemp, Weight);
		}
		if (S.bOverride_WhiteTint)
		{
			Out.WhiteTint = FMath::Lerp(Out.WhiteTint, S.WhiteTint, Weight);
		}
	}

	// Begins with the default settings, lays the volumes that reach the camera over them by
	// priority, and the family's override over those. Only the exposure bias is used for
	// brightness: a bias of 0 gives an exposure of 0.15 and a bias of 1 gives 0.3.
	void GatherPostProcess(const FSceneViewFamily& Family, const FSceneView& View, FGatheredPostProcess& Out)
	{
		FPostProcessSettings Final;
		TArray<const APostProcessVolume*> Volumes;
		for (TActorIterator<APostProcessVolume> It(Family.World); It; ++It)
		{
			const APostProcessVolume* Volume = *It;
			if (!Volume->bEnabled)
			{
				continue;
			}
			if (!Volume->bUnbound)
			{
				// A bounded volume is the box of its actor's scale around its location (a 200-unit
				// cube at scale 1), grown by the blend radius.
				const FVector Extent = Volume->GetActorScale3D().GetAbs() * 100.0 + FVector(FMath::Max(Volume->BlendRadius, 0.f));
				const FBox Box(Volume->GetActorLocation() - Extent, Volume->GetActorLocation() + Extent);
				// The test is on the camera's position. A volume of scale 2 with a blend radius of
				// 50 reaches 250 units from its centre along an axis, and within that box it
				// counts with its full BlendWeight.
				if (!Box.IsInside(View.ViewLocation))
				{
					continue;
				}
			}
			Volumes.Add(Volume);
		}
		// Ascending, so the highest priority is blended last and has the final say. The order
		// among equal priorities is not defined.
		Volumes.Sort([](const APostProcessVolume& A, const APostProcessVolume& B) { return A.Priority < B.Priority; });
		for (const APostProcessVolume* Volume : Volumes)
		{
			BlendPostProcess(Volume->Settings, Volume->BlendWeight, Final);
		}
		if (Family.PostProcessOverride != nullptr)
		{
			// Comes after the volumes, so at weight 1 its overridden values replace theirs
			// whatever their priority.
			BlendPostProcess(*Family.PostProcessOverride, Family.PostProcessOverrideWeight, Final);
		}
		// Exposure compensation in stops over a fixed base exposure (no adaptation to the picture).
		Out.Exposure = 0.15f * FMath::Pow(2.f, FMath::Clamp(Final.AutoExposureBias, -15.f, 15.f));
		auto ToF = [](const FVector4& V) { return FVector4f(float(V.X), float(V.Y), float(V.Z), float(V.W)); };
		Out.Saturation = ToF(Final.ColorSaturation);
		Out.Contrast = ToF(Final.ColorContrast);
		Out.Gain = ToF(Final.ColorGain);
		Out.WhiteTemp = Final.WhiteTemp;
		Out.WhiteTint = Final.WhiteTint;
	}
}

FRenderFlags FRenderFlags::FromFamily(const FSceneViewFamily& Family)
{
	FRenderFlags F;
	const FEngineShowFlags* S = Family.EngineShowFlags;
	if (S == nullptr)
	{
		// Without show flags the defaults of FRenderFlags apply.
		return F;
	}
	F.Rendering = S->GetRendering();
	// Either switch turns all gathered lights off, the sky light included, as GatherScene then
	// skips every light component.
	F.Lighting = S->GetLighting() && S->GetDirectLighting();
	F.DirectionalLights = S->GetDirectionalLights();
	F.PointLights = S->GetPointLights();
	F.SpotLights = S->GetSpotLights();
	F.SkyLighting = S->GetSkyLighting();
	F.Fog = S->GetFog();
	F.Atmosphere = S->GetAtmosphere();
	F.Translucency = S->GetTranslucency();
	F.PostProcessing = S->GetPostProcessing();
	F.Tonemapper = S->GetTonemapper();
	F.ColorGrading = S->GetColorGrading();
	F.DynamicShadows = S->GetDynamicShadows();
	F.Wireframe = S->GetWireframe();
	F.StaticMeshes = S->GetStaticMeshes();
	F.Decals = S->GetDecals();
	F.InstancedStaticMeshes = S->GetInstancedStaticMeshes();
	return F;
}

void GatherScene(const FSceneViewFamily& Family, const FSceneView& View, const FRenderFlags& Flags, FGatheredScene& Out)
{
	// Clears the results of an earlier call, so the caller can reuse one object; a family without
	// a world leaves it empty.
	Out = FGatheredScene();
	UWorld* World = Family.World;
	if (World == nullptr)
	{
		return;
	}
	Out.WorldTime = float(World->GetTimeSeconds());
	Out.bSceneCapture = Family.bIsSceneCapture;
	if (!Family.bIsSceneCapture && !GetDebugLines(World).IsEmpty())
	{
		// Points at the world's own list instead of copying it, so it must be read while that list
		// still exists. Captures do not show debug lines.
		Out.DebugLines = &GetDebugLines(World);
	}
	TMap<const UMaterialInterface*, int32> MaterialSlots;
	auto MaterialSlot = [&Out, &MaterialSlots, World](const UMaterialInterface* Material) {
		// Parameter lookups walk name lists and parents, so a material shared by many sections is
		// resolved once. Null is a valid key as well and gets one slot for the default surface.
		if (const int32* Found = MaterialSlots.Find(Material))
		{
			return *Found;
		}
		const int32 Index = Out.Materials.Add(ResolveMaterial(Material, World));
		MaterialSlots.Add(Material, Index);
		return Index;
	};
	TArray<FGatheredLight> LocalLights;
	for (TActorIterator<AActor> It(World); It; ++It)
	{
		AActor* Actor = *It;
		if (Actor->IsHidden() || Family.HiddenActors.Contains(Actor))
		{
			continue;
		}
		for (UActorComponent* Component : Actor->GetComponents())
		{
			USceneComponent* Scene = Cast<USceneComponent>(Component);
			if (Scene == nullptr || !Scene->IsRegistered() || !Scene->IsVisible())
			{
				continue;
			}
			// From here a component is matched against one kind after another, and a match ends
			// with continue even when its flag is off, so it is not tested as a mesh afterwards.
			if (ULightComponentBase* Light = Cast<ULightComponentBase>(Scene))
			{
				if (Flags.Lighting)
				{
					GatherLight(Light, Flags, Out, LocalLights);
				}
				continue;
			}
			if (const UExponentialHeightFogComponent* Fog = Cast<UExponentialHeightFogComponent>(Scene))
			{
				// The first fog component that would be visible is used; one with zero density or
				// opacity does not take its place.
				if (Flags.Fog && !Out.Fog.bEnabled && Fog->FogDensity > 0.f && Fog->FogMaxOpacity > 0.f)
				{
					Out.Fog.bEnabled = true;
					Out.Fog.Inscattering = Fog->FogInscatteringLuminance;
					Out.Fog.Density = Fog->FogDensity;
					Out.Fog.HeightFalloff = Fog->FogHeightFalloff;
					Out.Fog.Height = float(Fog->GetComponentLocation().Z);
					Out.Fog.MaxOpacity = Fog->FogMaxOpacity;
					Out.Fog.StartDistance = Fog->StartDistance;
					Out.Fog.CutoffDistance = Fog->FogCutoffDistance;
				}
				continue;
			}
			if (const UDecalComponent* Decal = Cast<UDecalComponent>(Scene))
			{
				const float Fade = Decal->GetFadeAlpha();
				// A decal that has faded out completely is dropped before its material is
				// resolved.
				if (Flags.Decals && Decal->DecalMaterial != nullptr && Fade > 0.f)
				{
					FGatheredDecal& G = Out.Decals.AddDefaulted_GetRef();
					G.DecalToWorld = Decal->GetTransformIncludingDecalSize().ToMatrixWithScale();
					G.WorldToDecal = G.DecalToWorld.Inverse();
					G.MaterialIndex = MaterialSlot(Decal->DecalMaterial.Get());
					G.SortOrder = Decal->SortOrder;
					G.Fade = Fade;
				}
				continue;
			}
			if (Cast<UAtmosphericFogComponent>(Scene))
			{
				Out.bAtmosphere = Out.bAtmosphere || Flags.Atmosphere;
				continue;
			}
			UPrimitiveComponent* Prim = Cast<UPrimitiveComponent>(Scene);
			if (Prim == nullptr)
			{
				continue;
			}
			const FPrimitiveSceneProxy* Proxy = Prim->GetSceneProxy();
			if (Proxy == nullptr || !ShouldDraw(Prim, *Proxy, Family, View))
			{
				continue;
			}
			// Instanced proxies obey only their own flag. The static mesh flag concerns static
			// mesh components and leaves other primitives, such as those with dynamic elements,
			// alone.
			if (Proxy->IsInstanced() ? !Flags.InstancedStaticMeshes : (!Flags.StaticMeshes && Prim->IsA<UStaticMeshComponent>()))
			{
				continue;
			}
			const FBox Bounds = Proxy->GetWorldBounds();
			if (!Bounds.IsValid)
			{
				continue;
			}
			// What the proxy draws for this view: its own batches, or the level of detail the bounds reach.
			TArray<FMeshBatch> Batches;
			if (Proxy->HasDynamicMeshElements())
			{
				// Set up for a single view, so the mask is 1 and the batches are read back at
				// index 0.
				FMeshElementCollector Collector(1);
				const TArray<const FSceneView*> Views = {&View};
				Proxy->GetDynamicMeshElements(Views, Family, 1u, Collector);
				Batches = Collector.GetBatches(0);
			}
			else if (!Proxy->GetLODs().IsEmpty())
			{
				FMeshBatch& Whole = Batches.AddDefaulted_GetRef();
				Whole.Mesh = Proxy->GetLODs()[ChooseLOD(*Proxy, View, Bounds)].Mesh;
			}
			for (const FMeshBatch& Batch : Batches)
			{
				const TSharedPtr<const FRenderMeshData>& Mesh = Batch.Mesh;
				// A batch may name one section to draw; otherwise all draw sections of its mesh
				// are taken.
				const TArray<FRenderMeshSection> Sections = Batch.Section.IsSet() ? TArray<FRenderMeshSection>{Batch.Section.GetValue()} : Mesh->GetDrawSections();
				for (const FRenderMeshSection& Section : Sections)
				{
					if (!Section.bVisible || Section.NumTriangles == 0)
					{
						continue;
					}
					FDrawItem Item;
					Item.Proxy = Proxy;
					Item.Mesh = Mesh;
					Item.Section = Section;
					// A dynamic batch brings its own material, while a static section names a slot
					// that the proxy translates.
					Item.MaterialIndex = MaterialSlot(Proxy->HasDynamicMeshElements() ? Batch.Material : Proxy->GetMaterial(Section.MaterialIndex));
					Item.LocalToWorld = Proxy->GetLocalToWorld();
					Item.WorldBounds = Bounds;
					Item.ViewDistance = FVector::Dist(Bounds.GetCenter(), View.ViewLocation);
					Item.SortPriority = Proxy->GetTranslucencySortPriority();
					// Refers into Out.Materials, which the next MaterialSlot call may reallocate,
					// so it must not be kept beyond this iteration.
					const FResolvedMaterial& Material = Out.Materials[Item.MaterialIndex];
					if (!Material.bSurface)
					{
						continue;
					}
					const int32 Instances = Proxy->IsInstanced() ? Proxy->GetInstanceTransforms().Num() : 1;
					// Instances multiply the count: a section of 200 triangles with 30 instances
					// adds 6000.
					Out.NumTriangles += int32(Section.NumTriangles) * Instances;
					if (Material.IsTranslucent())
					{
						if (Flags.Translucency)
						{
							Out.Translucent.Add(MoveTemp(Item));
						}
					}
					else
					{
						if (Proxy->CastsShadow() && Section.bCastShadow)
						{
							// Only opaque and masked sections extend these bounds; translucent
							// ones do not count as casters.
							Out.ShadowCasterBounds += Bounds;
						}
						Out.Opaque.Add(MoveTemp(Item));
					}
				}
			}
		}
	}
	// Local lights nearest to the view first, after every directional light, up to the limit.
	LocalLights.Sort([&View](const FGatheredLight& A, const FGatheredLight& B) {
		// Squared distances give the same order without the square root.
		return FVector::DistSquared(A.Position, View.ViewLocation) < FVector::DistSquared(B.Position, View.ViewLocation);
	});
	for (const FGatheredLight& Light : LocalLights)
	{
		Out.Lights.Add(Light);
	}
	if (Out.Lights.Num() > GMaxGatheredLights)
	{
		// Cuts from the end, so the farthest local lights are lost first and directional lights
		// only if they alone exceed the limit.
		Out.Lights.SetNum(GMaxGatheredLights);
	}
	// Translucent surfaces: lower priority first, then far to near.
	Out.Translucent.Sort([](const FDrawItem& A, const FDrawItem& B) {
		if (A.SortPriority != B.SortPriority)
		{
			return A.SortPriority < B.SortPriority;
		}
		// Far surfaces come first so that nearer ones blend over them. The distance is measured to
		// the centre of the whole component's bounds, so sections of one component tie.
		return A.ViewDistance > B.ViewDistance;
	});
	// Stable, so decals with the same order keep the sequence in which they were gathered and
	// overlapping ones do not swap through the sort.
	Out.Decals.StableSort([](const FGatheredDecal& A, const FGatheredDecal& B) { return A.SortOrder < B.SortOrder; });
	GatherPostProcess(Family, View, Out.PostProcess);
}
