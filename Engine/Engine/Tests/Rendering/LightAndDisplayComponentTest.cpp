// Lights, arrows and text as data: defaults, clamping and derived sizes.

#include "Components/ArrowComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Components/TextRenderComponent.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(LightComponents, SettingsAndLimits)
{
	USpotLightComponent* Spot = NewObject<USpotLightComponent>(GetTransientPackage());
	EXPECT_EQ(Spot->OuterConeAngle, 44.f);
	Spot->SetOuterConeAngle(120.f);
	EXPECT_EQ(Spot->OuterConeAngle, 80.f);
	Spot->SetInnerConeAngle(90.f);
	EXPECT_EQ(Spot->InnerConeAngle, 80.f);
	Spot->SetOuterConeAngle(30.f);
	EXPECT_EQ(Spot->InnerConeAngle, 30.f);
	Spot->SetAttenuationRadius(-5.f);
	EXPECT_EQ(Spot->AttenuationRadius, 0.f);
	Spot->SetIntensity(1234.f);
	EXPECT_EQ(Spot->Intensity, 1234.f);
	Spot->SetLightColor(FLinearColor(1, 0, 0, 1));
	EXPECT_EQ(Spot->LightColor, FColor(255, 0, 0, 255));
	Spot->SetCastShadows(false);
	EXPECT_FALSE(Spot->CastShadows);

	UPointLightComponent* Point = NewObject<UPointLightComponent>(GetTransientPackage());
	EXPECT_TRUE(Point->bUseInverseSquaredFalloff);
	EXPECT_EQ(Point->IntensityUnits, ELightUnits::Candelas);
	UDirectionalLightComponent* Sun = NewObject<UDirectionalLightComponent>(GetTransientPackage());
	Sun->SetDynamicShadowCascades(50);
	EXPECT_EQ(Sun->DynamicShadowCascades, 10);
	URectLightComponent* Rect = NewObject<URectLightComponent>(GetTransientPackage());
	Rect->SetBarnDoorAngle(120.f);
	EXPECT_EQ(Rect->BarnDoorAngle, 90.f);
}

TEST(DisplayComponents, ArrowAndTextRender)
{
	UArrowComponent* Arrow = NewObject<UArrowComponent>(GetTransientPackage());
	EXPECT_EQ(Arrow->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_TRUE(Arrow->bHiddenInGame);
	Arrow->SetArrowColor(FLinearColor(0, 1, 0, 1));
	EXPECT_EQ(Arrow->ArrowColor, FColor(0, 255, 0, 255));

	UTextRenderComponent* Text = NewObject<UTextRenderComponent>(GetTransientPackage());
	EXPECT_EQ(Text->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	Text->SetWorldSize(20.f);
	Text->SetText(FText::FromString(FString(TEXT("abcd\nab"))));
	const FVector Size = Text->GetTextLocalSize();
	EXPECT_DOUBLE_EQ(Size.Y, 40.0);
	EXPECT_DOUBLE_EQ(Size.Z, 40.0);
	Text->SetHorizontalAlignment(EHTA_Center);
	const FBoxSphereBounds Bounds = Text->CalcBounds(FTransform::Identity);
	EXPECT_NEAR(Bounds.Origin.Y, 0.0, 1e-9);
	Text->SetTextRenderColor(FColor::Red);
	EXPECT_EQ(Text->TextRenderColor, FColor::Red);
}
