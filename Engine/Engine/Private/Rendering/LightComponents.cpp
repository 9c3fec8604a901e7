/*
 * Holds the setters and defaults of the light components and the bounds of local lights, arrows
 * and text. A setter brings its value into range where one applies, stores it and marks the render
 * state dirty so that the renderer picks it up; it does so even when the value is unchanged. Where
 * the value feeds CalcBounds, as with the attenuation radius and the text layout, UpdateBounds
 * runs after the store and before the dirty mark. Writing such a field directly skips these steps
 * and leaves the bounds and the rendered state behind.
 */
#include "Components/ArrowComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/LightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Components/TextRenderComponent.h"
#include "Engine/CollisionProfile.h"

// ---- Lights

ULightComponentBase::ULightComponentBase()
	: bAffectsWorld(1), CastShadows(1), CastStaticShadows(1), CastDynamicShadows(1), bAffectTranslucentLighting(1), bTransmission(0), bCastVolumetricShadow(1)
{
}

// Changes the general switch only; CastStaticShadows and CastDynamicShadows keep their values.
void ULightComponentBase::SetCastShadows(bool bNewValue)
{
	CastShadows = bNewValue ? 1 : 0;
	MarkRenderStateDirty();
}

ULightComponent::ULightComponent() : bUseTemperature(0), bUseIESBrightness(0)
{
}

void ULightComponent::SetIntensity(float NewIntensity)
{
	Intensity = FMath::Max(0.f, NewIntensity);
	MarkRenderStateDirty();
}

void ULightComponent::SetLightColor(FLinearColor NewLightColor, bool bSRGB)
{
	// Reduced to 8 bits per channel. With bSRGB a linear 0.5 is stored as about 188, without it as
	// about half of 255. Channels above 1 are cut off, so brightness belongs in Intensity.
	LightColor = NewLightColor.ToFColor(bSRGB);
	MarkRenderStateDirty();
}

void ULightComponent::SetTemperature(float NewTemperature)
{
	// Held between 1700 and 12000, so 20000 becomes 12000. Storing a temperature does not turn
	// bUseTemperature on; SetUseTemperature does that.
	Temperature = FMath::Clamp(NewTemperature, 1700.f, 12000.f);
	MarkRenderStateDirty();
}

void ULightComponent::SetUseTemperature(bool bNewValue)
{
	bUseTemperature = bNewValue ? 1 : 0;
	MarkRenderStateDirty();
}

void ULightComponent::SetIndirectLightingIntensity(float NewIntensity)
{
	IndirectLightingIntensity = FMath::Max(0.f, NewIntensity);
	MarkRenderStateDirty();
}

void ULightComponent::SetVolumetricScatteringIntensity(float NewIntensity)
{
	VolumetricScatteringIntensity = FMath::Max(0.f, NewIntensity);
	MarkRenderStateDirty();
}

void ULightComponent::SetAffectTranslucentLighting(bool bNewValue)
{
	bAffectTranslucentLighting = bNewValue ? 1 : 0;
	MarkRenderStateDirty();
}

void ULightComponent::SetTransmission(bool bNewValue)
{
	bTransmission = bNewValue ? 1 : 0;
	MarkRenderStateDirty();
}

void ULightComponent::SetSpecularScale(float NewValue)
{
	// Stored as given; no lower or upper limit applies, unlike the bias setters that follow.
	SpecularScale = NewValue;
	MarkRenderStateDirty();
}

void ULightComponent::SetShadowBias(float NewValue)
{
	ShadowBias = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void ULightComponent::SetShadowSlopeBias(float NewValue)
{
	ShadowSlopeBias = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void ULightComponent::SetLightFunctionMaterial(UMaterialInterface* NewLightFunctionMaterial)
{
	LightFunctionMaterial = NewLightFunctionMaterial;
	MarkRenderStateDirty();
}

void ULightComponent::SetIESTexture(UTextureLightProfile* NewValue)
{
	IESTexture = NewValue;
	MarkRenderStateDirty();
}

void ULightComponent::SetIESBrightnessScale(float NewValue)
{
	// Sets the scale alone; bUseIESBrightness is a separate flag that this leaves as it is.
	IESBrightnessScale = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

ULocalLightComponent::ULocalLightComponent()
{
	Intensity = 5000.f;
}

void ULocalLightComponent::SetAttenuationRadius(float NewRadius)
{
	AttenuationRadius = FMath::Max(0.f, NewRadius);
	// CalcBounds is built from the radius, so the bounds must be redone after the new value is
	// stored.
	UpdateBounds();
	MarkRenderStateDirty();
}

void ULocalLightComponent::SetIntensityUnits(ELightUnits NewIntensityUnits)
{
	// Changes the unit without converting Intensity: 8 stays 8 whichever unit it is now read in.
	// Callers who want the same brightness must set the intensity too.
	IntensityUnits = NewIntensityUnits;
	MarkRenderStateDirty();
}

// Uses only the location, so rotating or scaling the component does not alter its reach. A radius
// of 1000 gives a sphere of that radius in a box 2000 wide.
FBoxSphereBounds ULocalLightComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector(AttenuationRadius), AttenuationRadius);
}

UPointLightComponent::UPointLightComponent() : bUseInverseSquaredFalloff(1)
{
	// Unit and number belong together: 8 is meant in candelas, and changing one default without
	// the other changes how bright a new light is.
	IntensityUnits = ELightUnits::Candelas;
	Intensity = 8.f;
}

void UPointLightComponent::SetUseInverseSquaredFalloff(bool bNewValue)
{
	bUseInverseSquaredFalloff = bNewValue ? 1 : 0;
	MarkRenderStateDirty();
}

void UPointLightComponent::SetLightFalloffExponent(float NewLightFalloffExponent)
{
	// Kept between 2 and 16, and stored whether or not inverse squared falloff is on.
	LightFalloffExponent = FMath::Clamp(NewLightFalloffExponent, 2.f, 16.f);
	MarkRenderStateDirty();
}

void UPointLightComponent::SetSourceRadius(float NewValue)
{
	SourceRadius = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void UPointLightComponent::SetSoftSourceRadius(float NewValue)
{
	SoftSourceRadius = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void UPointLightComponent::SetSourceLength(float NewValue)
{
	SourceLength = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void USpotLightComponent::SetInnerConeAngle(float NewInnerConeAngle)
{
	// The inner cone may not exceed the outer one, so the outer angle has to be set first when
	// both grow. With an outer angle of 44, asking for 60 gives 44, and widening the outer cone
	// later does not bring the 60 back.
	InnerConeAngle = FMath::Clamp(NewInnerConeAngle, 0.f, OuterConeAngle);
	MarkRenderStateDirty();
}

void USpotLightComponent::SetOuterConeAngle(float NewOuterConeAngle)
{
	OuterConeAngle = FMath::Clamp(NewOuterConeAngle, 1.f, 80.f);
	// Keeps the inner cone within the outer one when that shrinks: inner 40 with a new outer of 30
	// becomes 30. It must follow the clamp above, because it compares with the stored angle.
	InnerConeAngle = FMath::Min(InnerConeAngle, OuterConeAngle);
	MarkRenderStateDirty();
}

UDirectionalLightComponent::UDirectionalLightComponent() : bAtmosphereSunLight(1)
{
	Intensity = 10.f;
}

void UDirectionalLightComponent::SetDynamicShadowDistanceMovableLight(float NewValue)
{
	DynamicShadowDistanceMovableLight = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void UDirectionalLightComponent::SetDynamicShadowDistanceStationaryLight(float NewValue)
{
	DynamicShadowDistanceStationaryLight = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void UDirectionalLightComponent::SetDynamicShadowCascades(int32 NewValue)
{
	// Zero cascades is an allowed value; 12 is stored as 10.
	DynamicShadowCascades = FMath::Clamp(NewValue, 0, 10);
	MarkRenderStateDirty();
}

void UDirectionalLightComponent::SetCascadeDistributionExponent(float NewValue)
{
	// The lower limit is 0.1, so the exponent can be neither zero nor negative.
	CascadeDistributionExponent = FMath::Clamp(NewValue, 0.1f, 10.f);
	MarkRenderStateDirty();
}

void UDirectionalLightComponent::SetLightSourceAngle(float NewValue)
{
	LightSourceAngle = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void UDirectionalLightComponent::SetAtmosphereSunLight(bool bNewValue)
{
	bAtmosphereSunLight = bNewValue ? 1 : 0;
	MarkRenderStateDirty();
}

URectLightComponent::URectLightComponent()
{
	IntensityUnits = ELightUnits::Candelas;
	Intensity = 4.f;
}

void URectLightComponent::SetSourceWidth(float NewValue)
{
	SourceWidth = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void URectLightComponent::SetSourceHeight(float NewValue)
{
	SourceHeight = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void URectLightComponent::SetBarnDoorAngle(float NewValue)
{
	// Limited to the quarter turn from 0 to 90.
	BarnDoorAngle = FMath::Clamp(NewValue, 0.f, 90.f);
	MarkRenderStateDirty();
}

void URectLightComponent::SetBarnDoorLength(float NewValue)
{
	BarnDoorLength = FMath::Max(0.f, NewValue);
	MarkRenderStateDirty();
}

void URectLightComponent::SetSourceTexture(UTexture* NewValue)
{
	SourceTexture = NewValue;
	MarkRenderStateDirty();
}

// ---- Arrow

UArrowComponent::UArrowComponent() : bIsScreenSizeScaled(0), bTreatAsASprite(0)
{
	// The arrow is only a marker: it takes no part in collision or overlaps, casts no shadow and
	// is hidden in game.
	SetCollisionProfileName(UCollisionProfile::NoCollision_ProfileName, false);
	SetGenerateOverlapEvents(false);
	bHiddenInGame = 1;
	CastShadow = 0;
}

void UArrowComponent::SetArrowColor(FLinearColor NewColor)
{
	ArrowColor = NewColor.ToFColor(true);
	MarkRenderStateDirty();
}

FBoxSphereBounds UArrowComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const float Length = ArrowLength * ArrowSize;
	// The arrow runs along +X from the origin, with a margin of 8 times ArrowSize at the sides and
	// past the tip. With length 80 and size 1 the box spans 0 to 88 on X and -8 to 8 on Y and Z.
	const FBox Local(FVector(0, -ArrowSize * 8.0, -ArrowSize * 8.0), FVector(Length + ArrowSize * 8.0, ArrowSize * 8.0, ArrowSize * 8.0));
	return FBoxSphereBounds(Local).TransformBy(LocalToWorld);
}

// ---- Text

UTextRenderComponent::UTextRenderComponent() : bAlwaysRenderAsText(0)
{
	// Like the arrow, the text neither collides nor casts a shadow, but it is not hidden in game.
	SetCollisionProfileName(UCollisionProfile::NoCollision_ProfileName, false);
	SetGenerateOverlapEvents(false);
	Text = FText::FromString(FString(TEXT("Text")));
	CastShadow = 0;
}

void UTextRenderComponent::SetText(const FText& Value)
{
	Text = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetTextMaterial(UMaterialInterface* Material)
{
	// Material and color do not enter CalcBounds, so this setter and SetTextRenderColor leave the
	// bounds alone.
	TextMaterial = Material;
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetFont(UObject* Value)
{
	Font = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetHorizontalAlignment(EHorizTextAligment Value)
{
	HorizontalAlignment = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetVerticalAlignment(EVerticalTextAligment Value)
{
	VerticalAlignment = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetTextRenderColor(FColor Value)
{
	TextRenderColor = Value;
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetXScale(float Value)
{
	XScale = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetYScale(float Value)
{
	YScale = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetHorizSpacingAdjust(float Value)
{
	HorizSpacingAdjust = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetVertSpacingAdjust(float Value)
{
	VertSpacingAdjust = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

void UTextRenderComponent::SetWorldSize(float Value)
{
	WorldSize = Value;
	UpdateBounds();
	MarkRenderStateDirty();
}

// Estimates the size from character counts, not glyph measurements: a column is taken as half of
// WorldSize wide. Y holds the width and Z the height; X is 0 because the text is flat. Empty text
// gives zero size.
FVector UTextRenderComponent::GetTextLocalSize() const
{
	const FString& S = Text.ToString();
	// Text that is not empty has at least one line, and each newline adds another, even at the
	// end: "A\n" counts as two.
	int32 Lines = S.Len() > 0 ? 1 : 0;
	int32 Widest = 0;
	int32 Current = 0;
	for (int32 i = 0; i < S.Len(); ++i)
	{
		if (S[i] == TEXT('\n'))
		{
			++Lines;
			Current = 0;
			continue;
		}
		Widest = FMath::Max(Widest, ++Current);
	}
	const double Advance = WorldSize * 0.5 + HorizSpacingAdjust;
	// Spacing lies between characters, so the one after the last is taken off, and likewise for
	// lines below. For "AB\nABC" with WorldSize 10, adjustments 1 and 2 and scales of 1, the width
	// is 3 * 6 - 1 = 17 and the height 2 * 12 - 2 = 22.
	const double Width = FMath::Max(0.0, Widest * Advance - (Widest > 0 ? HorizSpacingAdjust : 0.0)) * XScale;
	const double Height = FMath::Max(0.0, Lines * (WorldSize + VertSpacingAdjust) - (Lines > 0 ? VertSpacingAdjust : 0.0)) * YScale;
	return FVector(0.0, Width, Height);
}

FVector UTextRenderComponent::GetTextWorldSize() const
{
	// The absolute scale keeps mirroring from turning a size negative. Rotation plays no part;
	// these are lengths along the text's own axes.
	return GetTextLocalSize() * GetComponentTransform().GetScale3D().GetAbs();
}

// Places the estimated size around the origin according to the alignment, then transforms the box
// to world space.
FBoxSphereBounds UTextRenderComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const FVector Size = GetTextLocalSize();
	// Left is the offset of the first column in reading direction, which runs towards -Y. With a
	// width of 17, left-aligned text covers Y from -17 to 0, centered text -8.5 to 8.5 and
	// right-aligned text 0 to 17.
	double Left = 0.0;
	switch (HorizontalAlignment)
	{
	case EHTA_Center: Left = -Size.Y * 0.5; break;
	case EHTA_Right: Left = -Size.Y; break;
	default: break;
	}
	// Bottom is the box's lowest Z. Alignments not listed below keep 0, so their text stands on
	// the origin, while the two top alignments hang it underneath.
	double Bottom = 0.0;
	switch (VerticalAlignment)
	{
	case EVRTA_TextTop: case EVRTA_QuadTop: Bottom = -Size.Z; break;
	case EVRTA_TextCenter: Bottom = -Size.Z * 0.5; break;
	default: break;
	}
	// The text reads from +X, where the viewer's left is +Y: the first column is at the largest Y.
	const FBox Local(FVector(0.0, -Left - Size.Y, Bottom), FVector(0.0, -Left, Bottom + Size.Z));
	return FBoxSphereBounds(Local).TransformBy(LocalToWorld);
}
