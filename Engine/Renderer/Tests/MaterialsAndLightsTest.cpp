// What materials, lights and the render settings do to the picture: unlit and emissive surfaces,
// translucency in front of and behind opaque ones, masks, two-sidedness, instances, local lights,
// fog, exposure, and textures that cannot be used.
#include "Components/DecalComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/ExponentialHeightFogComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/DirectionalLight.h"
#include "Engine/ExponentialHeightFog.h"
#include "Engine/PostProcessVolume.h"
#include "Engine/SkyLight.h"
#include "Components/SkyLightComponent.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "Engine/TextureLightProfile.h"
#include "Engine/TextureRenderTargetCube.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Math/TranslationMatrix.h"
#include "PrimitiveSceneProxy.h"
#include "RendererTestScene.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

using namespace RendererTest;

namespace
{
	// A master with the given blend and shading, its colour, opacity and texture as parameters.
	UMaterialInstanceDynamic* MakeSurface(EBlendMode Blend, EMaterialShadingModel Shading, const FLinearColor& Color, float Opacity = 1.f, bool bTwoSided = false)
	{
		UMaterial* Master = NewObject<UMaterial>(GetTransientPackage());
		Master->AddToRoot();
		Master->BlendMode = Blend;
		Master->ShadingModel = Shading;
		Master->TwoSided = bTwoSided;
		Master->OpacityMaskClipValue = 0.5f;
		Master->SetVectorParameterDefault(TEXT("Color"), FLinearColor::White);
		Master->SetVectorParameterDefault(TEXT("Emission"), FLinearColor::Black);
		Master->SetScalarParameterDefault(TEXT("Alpha"), 1.f);
		Master->SetTextureParameterDefault(TEXT("OpacityTexture"), nullptr);
		Master->SetTextureParameterDefault(TEXT("DiffuseTexture"), nullptr);
		UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(Master, GetTransientPackage());
		MID->AddToRoot();
		MID->SetVectorParameterValue(TEXT("Color"), Color);
		MID->SetScalarParameterValue(TEXT("Alpha"), Opacity);
		return MID;
	}

	void RemoveLights(UWorld* World)
	{
		for (TActorIterator<AActor> It(World); It; ++It)
		{
			if (It->GetClass()->GetName().Contains(TEXT("Light")))
			{
				It->Destroy();
			}
		}
	}

	float Brightness(const FLinearColor& C)
	{
		return C.R + C.G + C.B;
	}
}

class MaterialsAndLights : public FCubeSceneTest
{
protected:
	UStaticMeshComponent* Cube() const { return Scene.Cube->GetStaticMeshComponent(); }
};

TEST_F(MaterialsAndLights, UnlitAndEmissiveShowWithoutLight)
{
	RemoveLights(World);
	TestWorld.Tick();
	// Lit surfaces go black without light.
	EXPECT_LT(Brightness(Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f)), 0.02f);
	// Unlit shows its colour; a lit emissive surface its emission.
	Cube()->SetMaterial(0, MakeSurface(BLEND_Opaque, MSM_Unlit, FLinearColor(0, 0.8f, 0)));
	EXPECT_GT(Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f).G, 0.3f);
	UMaterialInstanceDynamic* Glow = MakeSurface(BLEND_Opaque, MSM_DefaultLit, FLinearColor::Black);
	Glow->SetVectorParameterValue(TEXT("Emission"), FLinearColor(0, 0, 4.f));
	Cube()->SetMaterial(0, Glow);
	const FLinearColor Glowing = Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f);
	EXPECT_GT(Glowing.B, 0.3f);
	EXPECT_LT(Glowing.R, 0.05f);
	// A parameter change of the dynamic instance shows on the next picture, without a new proxy.
	FPrimitiveSceneProxy* Proxy = Cube()->GetSceneProxy();
	Glow->SetVectorParameterValue(TEXT("Emission"), FLinearColor(4.f, 0, 0));
	EXPECT_TRUE(IsRed(Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f)));
	EXPECT_EQ(Cube()->GetSceneProxy(), Proxy);
}

TEST_F(MaterialsAndLights, TranslucencyBlendsInFrontAndIsHiddenBehind)
{
	UStaticMesh* Pane = MakeCube(100.f);
	UMaterialInstanceDynamic* Blue = MakeSurface(BLEND_Translucent, MSM_Unlit, FLinearColor(0, 0, 1), 0.5f);
	// A thin blue pane half-way between the camera and the cube: red and blue mix.
	AStaticMeshActor* Front = Place(World, Pane, Blue, FVector(-150, 0, 50), FRotator::ZeroRotator, FVector(0.05, 1.2, 1.2));
	const FLinearColor Mixed = Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f);
	EXPECT_GT(Mixed.R, 0.1f);
	EXPECT_GT(Mixed.B, 0.1f);
	// Behind the cube the depth test hides it.
	Front->SetActorLocation(FVector(150, 0, 50));
	EXPECT_TRUE(IsRed(Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f)));
	// An opacity of 0 leaves nothing of it.
	Front->SetActorLocation(FVector(-150, 0, 50));
	Blue->SetScalarParameterValue(TEXT("Alpha"), 0.f);
	EXPECT_TRUE(IsRed(Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f)));
}

TEST_F(MaterialsAndLights, MaskedPixelsAreCutAndOneSidedBacksAreNotDrawn)
{
	// Opacity from a checker of 0 and 255: about half the cube's pixels are cut out.
	UMaterialInstanceDynamic* Masked = MakeSurface(BLEND_Masked, MSM_Unlit, FLinearColor(1, 0, 0));
	Masked->SetTextureParameterValue(TEXT("OpacityTexture"), MakeChecker(16, 4, FColor(0, 0, 0), FColor(255, 255, 255)));
	Cube()->SetMaterial(0, Masked);
	const float Red = Fraction(Render(), 0.42f, 0.4f, 0.58f, 0.62f, IsRed);
	EXPECT_GT(Red, 0.25f);
	EXPECT_LT(Red, 0.75f);

	// The floor seen from below: nothing unless its material is two-sided.
	Cube()->SetVisibility(false);
	const FVector Eye(-300, 0, -100);
	const FSceneView Below = FSceneView::Make(Eye, (FVector(0, 0, 0) - Eye).Rotation(), 70.f, FIntPoint(96, 64));
	FRenderedImage Image;
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(MakeFamily(World, Below, FIntPoint(96, 64)), Image));
	EXPECT_LT(Average(Image, 0.3f, 0.2f, 0.7f, 0.5f).A, 0.01f);
	Scene.Plane->GetStaticMeshComponent()->SetMaterial(0, MakeSurface(BLEND_Opaque, MSM_Unlit, FLinearColor(1, 1, 0), 1.f, true));
	ASSERT_TRUE(GetSceneRenderer()->RenderToImage(MakeFamily(World, Below, FIntPoint(96, 64)), Image));
	EXPECT_GT(Average(Image, 0.3f, 0.2f, 0.7f, 0.5f).A, 0.99f);
}

TEST_F(MaterialsAndLights, InstancesDrawTheMeshAtEachTransform)
{
	// The cube's proxy draws three instances side by side (and none when the list is empty).
	FPrimitiveSceneProxy* Proxy = Cube()->GetSceneProxy();
	ASSERT_NE(Proxy, nullptr);
	Proxy->SetInstanceTransforms({FMatrix44f(FTranslationMatrix(FVector(0, -200, 0))), FMatrix44f(FTranslationMatrix(FVector(0, 0, 0))),
		FMatrix44f(FTranslationMatrix(FVector(0, 200, 0)))});
	const FRenderedImage Three = Render();
	EXPECT_TRUE(IsRed(Average(Three, 0.47f, 0.5f, 0.53f, 0.55f)));
	EXPECT_GT(Fraction(Three, 0.1f, 0.45f, 0.3f, 0.6f, IsRed), 0.3f);
	EXPECT_GT(Fraction(Three, 0.7f, 0.45f, 0.9f, 0.6f, IsRed), 0.3f);
	Proxy->SetInstanceTransforms({});
	EXPECT_LT(Fraction(Render(), 0.f, 0.f, 1.f, 1.f, IsRed), 0.001f);
}

TEST_F(MaterialsAndLights, LocalLightsLightWhatTheyReach)
{
	RemoveLights(World);
	TestWorld.Tick();
	UPointLightComponent* Point = NewObject<UPointLightComponent>(Scene.Plane);
	Point->SetupAttachment(Scene.Plane->GetRootComponent());
	Point->RegisterComponent();
	Point->SetWorldLocation(FVector(-120, 0, 60));
	Point->SetIntensity(20.f);
	Point->SetAttenuationRadius(300.f);
	const FRenderedImage Lit = Render();
	Dump(Lit, TEXT("PointLight"));
	EXPECT_TRUE(IsRed(Average(Lit, 0.45f, 0.45f, 0.55f, 0.6f)));
	// Beyond the attenuation radius (the far corners of the floor) nothing is lit.
	EXPECT_LT(Brightness(Average(Lit, 0.f, 0.3f, 0.1f, 0.4f)), 0.01f);

	// A spot light pointing down lights a disc of floor in front of the cube, not the cube's face.
	Point->DestroyComponent();
	USpotLightComponent* Spot = NewObject<USpotLightComponent>(Scene.Plane);
	Spot->RegisterComponent();
	Spot->SetWorldLocationAndRotation(FVector(-250, 0, 300), FRotator(-90, 0, 0));
	Spot->SetIntensity(200.f);
	Spot->SetAttenuationRadius(1000.f);
	Spot->SetOuterConeAngle(12.f);
	const FRenderedImage Cone = Render();
	Dump(Cone, TEXT("SpotLight"));
	// The spot lands on the floor below and in front of the cube (the lower middle of the view).
	EXPECT_GT(Brightness(Average(Cone, 0.42f, 0.78f, 0.58f, 0.9f)), 0.2f);
	EXPECT_LT(Brightness(Average(Cone, 0.45f, 0.45f, 0.55f, 0.55f)), 0.05f);
	// A light profile that is dark everywhere turns it off.
	UTextureLightProfile* Profile = NewObject<UTextureLightProfile>(GetTransientPackage());
	FTexturePlatformData* Data = new FTexturePlatformData();
	Data->SizeX = 8;
	Data->SizeY = 1;
	Data->PixelFormat = PF_G8;
	FTexture2DMipMap& Mip = Data->Mips.AddDefaulted_GetRef();
	Mip.SizeX = 8;
	Mip.SizeY = 1;
	Mip.BulkData.GetMutableData().SetNumZeroed(8);
	Profile->SRGB = 0;
	Profile->SetPlatformData(Data);
	Spot->SetIESTexture(Profile);
	EXPECT_LT(Brightness(Average(Render(), 0.42f, 0.78f, 0.58f, 0.9f)), 0.01f);
}

TEST_F(MaterialsAndLights, FogAndExposureChangeThePicture)
{
	const FRenderedImage Plain = Render();
	// Thick fog: far floor takes the fog's colour (green here), the background too.
	AExponentialHeightFog* Fog = World->SpawnActor<AExponentialHeightFog>(FVector(0, 0, 0), FRotator::ZeroRotator);
	UExponentialHeightFogComponent* F = Fog->GetComponent();
	F->SetFogInscatteringColor(FLinearColor(0, 1, 0, 1));
	F->SetFogDensity(2.f);
	const FRenderedImage Foggy = Render();
	EXPECT_GT(Average(Foggy, 0.f, 0.f, 1.f, 0.1f).G, 0.3f);
	const FLinearColor FarFloor = Average(Foggy, 0.f, 0.32f, 0.2f, 0.36f);
	EXPECT_GT(FarFloor.G, FarFloor.B);
	EXPECT_GT(FarFloor.G, Average(Plain, 0.f, 0.32f, 0.2f, 0.36f).G);
	Fog->Destroy();

	// Two stops more exposure from an unbound post-process volume: brighter floor.
	APostProcessVolume* Volume = World->SpawnActor<APostProcessVolume>(FVector::ZeroVector, FRotator::ZeroRotator);
	Volume->bUnbound = true;
	Volume->Settings.bOverride_AutoExposureBias = true;
	Volume->Settings.AutoExposureBias = 3.f;
	const float Before = Brightness(Average(Plain, 0.f, 0.7f, 1.f, 1.f));
	const float After = Brightness(Average(Render(), 0.f, 0.7f, 1.f, 1.f));
	EXPECT_GT(After, Before * 1.3f);
	// Saturation 0: grey.
	Volume->Settings.AutoExposureBias = 1.f;
	Volume->Settings.bOverride_ColorSaturation = true;
	Volume->Settings.ColorSaturation = FVector4(0, 0, 0, 1);
	const FLinearColor Grey = Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f);
	EXPECT_NEAR(Grey.R, Grey.G, 0.02f);
	EXPECT_NEAR(Grey.R, Grey.B, 0.02f);
}

TEST_F(MaterialsAndLights, CapturedSkyLightsTheSceneWithWhatIsFarAway)
{
	RemoveLights(World);
	TestWorld.Tick();
	// A huge glowing green box 2 km away is the sky; the sky light captures it.
	UMaterialInstanceDynamic* SkyColour = MakeSurface(BLEND_Opaque, MSM_Unlit, FLinearColor(0, 2.f, 0), 1.f, true);
	AStaticMeshActor* Far = Place(World, MakeCube(100.f), SkyColour, FVector(0, 0, 0), FRotator::ZeroRotator, FVector(4000, 4000, 4000));
	ASkyLight* Sky = World->SpawnActor<ASkyLight>(FVector(0, 0, 300), FRotator::ZeroRotator);
	Sky->GetLightComponent()->SourceType = SLS_CapturedScene;
	Sky->GetLightComponent()->bLowerHemisphereIsBlack = false;
	Sky->GetLightComponent()->SetIntensity(1.f);
	// Seen from inside the box, and only the floor: lit green by the captured sky.
	Cube()->SetVisibility(false);
	FLinearColor Floor = Average(Render(), 0.3f, 0.8f, 0.7f, 1.f);
	EXPECT_GT(Floor.G, 0.05f);
	EXPECT_GT(Floor.G, 3.f * Floor.R);
	// The sky turns red: the light follows only after a recapture.
	SkyColour->SetVectorParameterValue(TEXT("Color"), FLinearColor(2.f, 0, 0));
	Floor = Average(Render(), 0.3f, 0.8f, 0.7f, 1.f);
	EXPECT_GT(Floor.G, 3.f * Floor.R);
	Sky->GetLightComponent()->RecaptureSky();
	Floor = Average(Render(), 0.3f, 0.8f, 0.7f, 1.f);
	EXPECT_GT(Floor.R, 3.f * Floor.G);
	EXPECT_FALSE(Sky->GetLightComponent()->IsCaptureDirty());
	(void)Far;
}

TEST_F(MaterialsAndLights, DecalsColourWhatTheirBoxHolds)
{
	// A green decal pointing down onto the floor in front of the cube (the lower middle of the view).
	AActor* Holder = World->SpawnActor<AActor>(FVector(-220, 0, 0), FRotator(-90, 0, 0));
	UDecalComponent* Decal = NewObject<UDecalComponent>(Holder);
	Holder->SetRootComponent(Decal);
	Decal->RegisterComponent();
	Decal->SetWorldLocationAndRotation(FVector(-220, 0, 0), FRotator(-90, 0, 0));
	Decal->DecalSize = FVector(20, 60, 60);
	UMaterialInstanceDynamic* Green = MakeSurface(BLEND_Translucent, MSM_Unlit, FLinearColor(0, 1, 0));
	Green->GetMaterial()->MaterialDomain = MD_DeferredDecal;
	Decal->SetDecalMaterial(Green);
	const FRenderedImage Image = Render(FIntPoint(160, 120));
	Dump(Image, TEXT("Decal"));
	auto IsGreen = [](const FLinearColor& C) { return C.G > 0.1f && C.R < 0.1f * C.G && C.B < 0.1f * C.G; };
	EXPECT_GT(Fraction(Image, 0.45f, 0.88f, 0.55f, 0.98f, IsGreen), 0.9f);
	// The cube and the floor's corners are untouched.
	EXPECT_TRUE(IsRed(Average(Image, 0.45f, 0.45f, 0.55f, 0.55f)));
	EXPECT_LT(Fraction(Image, 0.f, 0.8f, 0.15f, 1.f, IsGreen), 0.01f);
	// A floor that receives no decals keeps its own look.
	Scene.Plane->GetStaticMeshComponent()->SetReceivesDecals(false);
	EXPECT_LT(Fraction(Render(FIntPoint(160, 120)), 0.45f, 0.88f, 0.55f, 0.98f, IsGreen), 0.01f);
	Scene.Plane->GetStaticMeshComponent()->SetReceivesDecals(true);
	// Faded out: nothing of it is left.
	Decal->SetFadeOut(0.f, 0.f, false);
	TestWorld.Tick();
	EXPECT_LT(Fraction(Render(FIntPoint(160, 120)), 0.45f, 0.88f, 0.55f, 0.98f, IsGreen), 0.01f);
}

TEST_F(MaterialsAndLights, UnusableTexturesFailCleanly)
{
	// No texture of zero size can be made.
	EXPECT_EQ(UTexture2D::CreateTransient(0, 0), nullptr);
	EXPECT_EQ(UTexture2D::CreateTransient(16, 0), nullptr);
	EXPECT_EQ(UTextureCube::CreateTransient(0), nullptr);
	UTextureRenderTargetCube* CubeTarget = NewObject<UTextureRenderTargetCube>(GetTransientPackage());
	CubeTarget->Init(0, PF_FloatRGBA);
	EXPECT_EQ(CubeTarget->SizeX, 1);
	EXPECT_EQ(CubeTarget->GetFacePixels(5).Num(), 1);
	// Textures whose data claims a size it does not hold, or has none, draw as no texture.
	auto MakeBroken = [](int32 SizeX, int32 SizeY, int32 Bytes) {
		UTexture2D* T = NewObject<UTexture2D>(GetTransientPackage());
		FTexturePlatformData* Data = new FTexturePlatformData();
		Data->SizeX = SizeX;
		Data->SizeY = SizeY;
		Data->PixelFormat = PF_B8G8R8A8;
		FTexture2DMipMap& Mip = Data->Mips.AddDefaulted_GetRef();
		Mip.SizeX = SizeX;
		Mip.SizeY = SizeY;
		Mip.BulkData.GetMutableData().SetNumZeroed(Bytes);
		T->SetPlatformData(Data);
		return T;
	};
	for (UTexture2D* Broken : {MakeBroken(0, 0, 0), MakeBroken(64, 64, 100), NewObject<UTexture2D>(GetTransientPackage())})
	{
		UMaterialInstanceDynamic* M = MakeSurface(BLEND_Opaque, MSM_Unlit, FLinearColor(0, 0.7f, 0));
		M->SetTextureParameterValue(TEXT("DiffuseTexture"), Broken);
		Cube()->SetMaterial(0, M);
		// The surface keeps its colour, as without a texture.
		const FLinearColor C = Average(Render(), 0.45f, 0.45f, 0.55f, 0.6f);
		EXPECT_GT(C.G, 0.3f);
		EXPECT_LT(C.R, 0.05f);
	}
}
