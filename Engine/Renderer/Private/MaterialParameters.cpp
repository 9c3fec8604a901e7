/*
 * Flattens a material and its instance chain into one FResolvedMaterial of plain values.
 * ResolveMaterial drives it: for a given input the First helpers try a list of names in order, and
 * the Find helpers look one name up, first through the material's own getter and then through the
 * overrides stored along the chain of parents. The defaults of FResolvedMaterial stand for inputs
 * that no name supplies, so the result is filled on top of them and clamped at the end. Mirror
 * panes and clipping planes are added by two separate steps, which use numbered parameter names.
 */
#include "MaterialParameters.h"

#include "Engine/Texture.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstance.h"
#include "Materials/MaterialParameterCollection.h"
#include "Templates/Casts.h"

namespace
{
	// The parameter names each input is read from, in order of preference (the master materials of
	// the content and of imported scenes name them differently).
	// A widget material's tint and page are its base colour and texture.
	const TCHAR* const BaseColorNames[] = {TEXT("BaseColor"), TEXT("Color"), TEXT("ColorA"), TEXT("DiffuseColor"), TEXT("Albedo"), TEXT("TintColorAndOpacity")};
	// Names may appear in the colour list as well as here, as "BaseColor" does: colours and
	// textures are looked up through different getters, so one name can supply both.
	const TCHAR* const BaseColorTextureNames[] = {
		TEXT("DiffuseTexture"), TEXT("BaseColorTexture"), TEXT("BaseColor"), TEXT("Texture"), TEXT("Albedo"), TEXT("Input"), TEXT("SlateUI")};
	// A lookup needs the name spelled as the material spells it, so both "Metallic" and "Metalic"
	// have an entry.
	const TCHAR* const MetallicNames[] = {TEXT("Metallic"), TEXT("Metalic"), TEXT("Metalness")};
	const TCHAR* const RoughnessNames[] = {TEXT("Roughness")};
	const TCHAR* const RoughnessTextureNames[] = {TEXT("RoughnessTexture")};
	const TCHAR* const SpecularNames[] = {TEXT("Specular")};
	const TCHAR* const OpacityNames[] = {TEXT("Opacity"), TEXT("Alpha")};
	const TCHAR* const OpacityTextureNames[] = {TEXT("OpacityTexture")};
	const TCHAR* const EmissiveNames[] = {TEXT("EmissiveColor"), TEXT("Emission"), TEXT("Emissive")};
	// Read only once an emissive colour has been found; the general name "Strength" comes last so
	// that a more specific one wins.
	const TCHAR* const EmissiveStrengthNames[] = {TEXT("EmissionStrength"), TEXT("EmissiveStrength"), TEXT("Strength")};
	const TCHAR* const EmissiveTextureNames[] = {TEXT("EmissiveTexture")};
	const TCHAR* const NormalTextureNames[] = {TEXT("NormalTexture"), TEXT("Normal")};
	const TCHAR* const NormalStrengthNames[] = {TEXT("NormalStrength")};

	// A declared parameter of the master, else an override that an instance of the chain holds
	// (instances of masters that are not described still carry their values).
	bool FindScalar(const UMaterialInterface* M, const TCHAR* Name, float& Out)
	{
		if (M->GetScalarParameterValue(FMaterialParameterInfo(Name), Out))
		{
			return true;
		}
		// The walk starts at M itself and goes up through the parents, so the override nearest to
		// the material wins. It ends at the first link that is not an instance.
		for (const UMaterialInstance* I = Cast<const UMaterialInstance>(M); I; I = Cast<const UMaterialInstance>(I->Parent.Get()))
		{
			for (const FScalarParameterValue& V : I->ScalarParameterValues)
			{
				if (V.ParameterInfo.Name == FName(Name))
				{
					Out = V.ParameterValue;
					return true;
				}
			}
		}
		return false;
	}

	// Same two steps as FindScalar. M is dereferenced at once and must not be null, which
	// ResolveMaterial ensures by returning early.
	bool FindVector(const UMaterialInterface* M, const TCHAR* Name, FLinearColor& Out)
	{
		if (M->GetVectorParameterValue(FMaterialParameterInfo(Name), Out))
		{
			return true;
		}
		for (const UMaterialInstance* I = Cast<const UMaterialInstance>(M); I; I = Cast<const UMaterialInstance>(I->Parent.Get()))
		{
			for (const FVectorParameterValue& V : I->VectorParameterValues)
			{
				if (V.ParameterInfo.Name == FName(Name))
				{
					Out = V.ParameterValue;
					return true;
				}
			}
		}
		return false;
	}

	// Unlike the scalar and vector lookups, a parameter that is found but holds no texture counts
	// as a failure. FirstTexture then goes on to its next name, and a mirror slot without a
	// capture ends the list of panes.
	bool FindTexture(const UMaterialInterface* M, const TCHAR* Name, UTexture*& Out)
	{
		if (M->GetTextureParameterValue(FMaterialParameterInfo(Name), Out))
		{
			// A declared parameter that is null ends the search here; the chain's overrides are
			// not consulted for it.
			return Out != nullptr;
		}
		for (const UMaterialInstance* I = Cast<const UMaterialInstance>(M); I; I = Cast<const UMaterialInstance>(I->Parent.Get()))
		{
			for (const FTextureParameterValue& V : I->TextureParameterValues)
			{
				if (V.ParameterInfo.Name == FName(Name))
				{
					Out = V.ParameterValue;
					return Out != nullptr;
				}
			}
		}
		return false;
	}

	// N is deduced from the array, so a name can be added to a list without changing a length
	// anywhere. The order of the list decides when a material carries several of the names.
	template <int32 N>
	bool FirstScalar(const UMaterialInterface* M, const TCHAR* const (&Names)[N], float& Out)
	{
		for (const TCHAR* Name : Names)
		{
			if (FindScalar(M, Name, Out))
			{
				return true;
			}
		}
		return false;
	}

	template <int32 N>
	bool FirstVector(const UMaterialInterface* M, const TCHAR* const (&Names)[N], FLinearColor& Out)
	{
		for (const TCHAR* Name : Names)
		{
			if (FindVector(M, Name, Out))
			{
				return true;
			}
		}
		return false;
	}

	// The texture and its placement scalars: "<Slot>OffsetU", "<Slot>OffsetV", "<Slot>ScaleU",
	// "<Slot>ScaleV" where the slot is the name without "Texture". A scale of 0 (unset) is 1.
	template <int32 N>
	FResolvedTexture FirstTexture(const UMaterialInterface* M, const TCHAR* const (&Names)[N])
	{
		// Starts with no texture and the identity transform, which is what the caller gets when
		// none of the names leads to a texture.
		FResolvedTexture Result;
		for (const TCHAR* Name : Names)
		{
			UTexture* Texture = nullptr;
			if (!FindTexture(M, Name, Texture))
			{
				continue;
			}
			Result.Texture = Texture;
			FString Slot(Name);
			// "DiffuseTexture" gives the slot "Diffuse" and so "DiffuseOffsetU"; "BaseColor" has
			// no such ending and gives "BaseColorOffsetU"; plain "Texture" leaves an empty slot
			// and reads "OffsetU".
			Slot.RemoveFromEnd(TEXT("Texture"));
			float OffsetU = 0.f;
			float OffsetV = 0.f;
			float ScaleU = 1.f;
			float ScaleV = 1.f;
			FindScalar(M, *(Slot + TEXT("OffsetU")), OffsetU);
			FindScalar(M, *(Slot + TEXT("OffsetV")), OffsetV);
			FindScalar(M, *(Slot + TEXT("ScaleU")), ScaleU);
			FindScalar(M, *(Slot + TEXT("ScaleV")), ScaleV);
			Result.Transform = FVector4f(OffsetU, OffsetV, ScaleU == 0.f ? 1.f : ScaleU, ScaleV == 0.f ? 1.f : ScaleV);
			break;
		}
		return Result;
	}

	FVector4f AsVector4(const FLinearColor& C)
	{
		return FVector4f(C.R, C.G, C.B, C.A);
	}

	// The panes' captures by slot: "MirrorTexture", "MirrorRight", "MirrorUp", "MirrorSize" with
	// no suffix for slot 0 and the slot number after, the plane always numbered ("MirrorPlane0").
	void ResolveMirrors(const UMaterialInterface* M, FResolvedMaterial& R)
	{
		float Amount = 0.f;
		if (FindScalar(M, TEXT("MirrorCaptureAmount"), Amount) && Amount > 0.f)
		{
			float PaneCount = 0.f;
			FindScalar(M, TEXT("MirrorPaneCount"), PaneCount);
			// The pane count only lowers the limit: 2.4 rounds to 2 slots, 9 is cut to
			// MaxMirrorPanes, and a count below 1, as when it is not set, tries all the slots.
			const int32 Limit = PaneCount >= 1.f ? FMath::Min(FMath::RoundToInt(PaneCount), MaxMirrorPanes) : MaxMirrorPanes;
			for (int32 Slot = 0; Slot < Limit; ++Slot)
			{
				const FString Suffix = Slot == 0 ? FString() : FString::Printf(TEXT("%d"), Slot);
				FResolvedMirrorPane& Pane = R.MirrorPanes[Slot];
				// Panes must be contiguous, because the reader gets a count and not a mask. With
				// captures in slots 0, 1 and 3 the loop stops at 2 and two panes remain.
				if (!FindTexture(M, *(TEXT("MirrorTexture") + Suffix), Pane.Texture))
				{
					break;
				}
				FLinearColor Value;
				if (FindVector(M, *(TEXT("MirrorRight") + Suffix), Value))
				{
					Pane.Right = AsVector4(Value);
				}
				if (FindVector(M, *(TEXT("MirrorUp") + Suffix), Value))
				{
					Pane.Up = AsVector4(Value);
				}
				if (FindVector(M, *(TEXT("MirrorSize") + Suffix), Value))
				{
					Pane.Size = AsVector4(Value);
				}
				if (FindVector(M, *FString::Printf(TEXT("MirrorPlane%d"), Slot), Value))
				{
					Pane.Plane = AsVector4(Value);
				}
				R.NumMirrorPanes = Slot + 1;
			}
			// An amount of 1.7 becomes 1, and without a single pane it is 0, so a positive amount
			// implies that there is a pane to show.
			R.MirrorCaptureAmount = R.NumMirrorPanes > 0 ? FMath::Min(Amount, 1.f) : 0.f;
		}
		if (FindScalar(M, TEXT("MirrorCubeAmount"), Amount) && Amount > 0.f && FindTexture(M, TEXT("MirrorCube"), R.MirrorCube))
		{
			R.MirrorCubeAmount = FMath::Min(Amount, 1.f);
		}
		else
		{
			// Keeps pointer and amount in step: no cube remains set beside an amount of 0.
			R.MirrorCube = nullptr;
		}
	}
}

namespace
{
	// The planes of the world's collection that are on and that the material tests.
	void ResolveClipPlanes(const UMaterialInterface* Material, UWorld* World, FResolvedMaterial& R)
	{
		UMaterialParameterCollection* Collection = nullptr;
		// Takes the first collection met on the way from the material to its root, so an
		// instance's own collection goes before its parent's.
		for (const UMaterialInterface* M = Material; M && !Collection;)
		{
			Collection = M->ClipPlaneCollection;
			const UMaterialInstance* Instance = Cast<const UMaterialInstance>(M);
			M = Instance ? Instance->Parent.Get() : nullptr;
		}
		const UMaterialParameterCollectionInstance* Planes = Collection && World ? Collection->GetInstance(World) : nullptr;
		if (Planes == nullptr)
		{
			return;
		}
		for (int32 Slot = 0; Slot < MaxClipPlanes; ++Slot)
		{
			// Both defaults mean "no plane". The material must opt in with "EnableClip" of at
			// least 0.5, while the collection's "EnableClipPlane" value lets the plane through
			// when it is below 0.5.
			float Tested = 0.f;
			float Off = 1.f;
			FLinearColor Position;
			FLinearColor Direction;
			if (!FindScalar(Material, *FString::Printf(TEXT("EnableClip%d"), Slot), Tested) || Tested < 0.5f
				|| !Planes->GetScalarParameterValue(FName(*FString::Printf(TEXT("EnableClipPlane%d"), Slot)), Off) || Off >= 0.5f
				|| !Planes->GetVectorParameterValue(FName(*FString::Printf(TEXT("PlanePosition%d"), Slot)), Position)
				|| !Planes->GetVectorParameterValue(FName(*FString::Printf(TEXT("PlaneDirection%d"), Slot)), Direction))
			{
				continue;
			}
			const FVector3f N(Direction.R, Direction.G, Direction.B);
			// A zero direction describes no plane; its test would compare 0 with 0 everywhere.
			if (N.IsNearlyZero())
			{
				continue;
			}
			// Stores the plane as normal and offset: direction (0, 0, 1) at position (0, 0, 200)
			// gives (0, 0, 1, 200), which cuts away what lies above z = 200. Planes are packed, so
			// slots 1 and 5 land at indices 0 and 1. The direction needs no unit length, because
			// both sides of the test scale with it.
			R.ClipPlanes[R.NumClipPlanes++] = FVector4f(N.X, N.Y, N.Z, FVector3f::DotProduct(N, FVector3f(Position.R, Position.G, Position.B)));
		}
	}
}

FResolvedMaterial ResolveMaterial(const UMaterialInterface* Material, UWorld* World)
{
	FResolvedMaterial R;
	if (Material == nullptr)
	{
		// The engine's default surface: a light grey, rough dielectric.
		R.BaseColor = FLinearColor(0.5f, 0.5f, 0.5f, 1.f);
		R.Roughness = 0.8f;
		// Leaves before the parameter lookups, which would dereference the null material, and
		// before the clamps, which these constants do not need.
		return R;
	}
	const UMaterial* Master = Material->GetMaterial();
	R.BlendMode = Material->GetBlendMode();
	R.bTwoSided = Material->IsTwoSided();
	R.bUnlit = Material->GetShadingModel() == MSM_Unlit;
	R.bSurface = Master == nullptr || Master->MaterialDomain == MD_Surface;
	R.OpacityMaskClipValue = Master ? Master->OpacityMaskClipValue : 0.3333f;
	R.bFaceCameraHalo = Master != nullptr && Master->bFaceCameraHalo;

	FirstVector(Material, BaseColorNames, R.BaseColor);
	FirstScalar(Material, MetallicNames, R.Metallic);
	FirstScalar(Material, RoughnessNames, R.Roughness);
	float Specular = 0.f;
	FLinearColor SpecularColor;
	// Specular may be a scalar or a colour under the same name. The scalar is preferred; a colour
	// is reduced to its mean, so (0.2, 0.4, 0.6) gives 0.4.
	if (FirstScalar(Material, SpecularNames, Specular))
	{
		R.Specular = Specular;
	}
	else if (FirstVector(Material, SpecularNames, SpecularColor))
	{
		R.Specular = (SpecularColor.R + SpecularColor.G + SpecularColor.B) / 3.f;
	}
	FirstScalar(Material, OpacityNames, R.Opacity);
	FLinearColor Emissive(0.f, 0.f, 0.f, 0.f);
	float EmissiveStrength = 1.f;
	if (FirstVector(Material, EmissiveNames, Emissive))
	{
		FirstScalar(Material, EmissiveStrengthNames, EmissiveStrength);
		// Strength is multiplied in and not clamped, so emission can exceed 1: colour (1, 0.5, 0)
		// with strength 10 gives (10, 5, 0).
		R.Emissive = FLinearColor(Emissive.R * EmissiveStrength, Emissive.G * EmissiveStrength, Emissive.B * EmissiveStrength, 1.f);
	}
	R.BaseColorTexture = FirstTexture(Material, BaseColorTextureNames);
	R.RoughnessTexture = FirstTexture(Material, RoughnessTextureNames);
	R.OpacityTexture = FirstTexture(Material, OpacityTextureNames);
	R.EmissiveTexture = FirstTexture(Material, EmissiveTextureNames);
	R.NormalTexture = FirstTexture(Material, NormalTextureNames);
	FirstScalar(Material, NormalStrengthNames, R.NormalStrength);
	float HasAlpha = 0.f;
	R.bOpacityFromAlpha = FindScalar(Material, TEXT("HasAlphaChannel"), HasAlpha) && HasAlpha > 0.5f;
	ResolveMirrors(Material, R);
	ResolveClipPlanes(Material, World, R);

	// Clamped last, after the lookups that can write these values, since parameters may hold any
	// number. Roughness keeps a floor of 0.02 and so never reaches 0.
	R.Metallic = FMath::Clamp(R.Metallic, 0.f, 1.f);
	R.Roughness = FMath::Clamp(R.Roughness, 0.02f, 1.f);
	R.Specular = FMath::Clamp(R.Specular, 0.f, 1.f);
	R.Opacity = FMath::Clamp(R.Opacity, 0.f, 1.f);
	return R;
}
