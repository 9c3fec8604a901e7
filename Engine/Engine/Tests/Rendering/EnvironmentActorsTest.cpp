// The level's environment actors: placed from a map description with their components as roots,
// the sky light's capture marks, fog limits and post-process blendables.
#include "Atmosphere/AtmosphericFog.h"
#include "Components/AtmosphericFogComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/ExponentialHeightFogComponent.h"
#include "Components/SkyLightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/ContentRegistry.h"
#include "Engine/DirectionalLight.h"
#include "Engine/ExponentialHeightFog.h"
#include "Engine/PostProcessVolume.h"
#include "Engine/SkyLight.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/TextureCube.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "IXRTrackingSystem.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	template <typename T>
	T* FindNamed(UWorld* World, const TCHAR* Name)
	{
		for (TActorIterator<T> It(World); It; ++It)
		{
			if (It->GetName() == Name)
			{
				return *It;
			}
		}
		return nullptr;
	}
}

TEST(EnvironmentActors, MapDescriptionPlacesThemWithTheirComponentsAsRoots)
{
	FContentRegistry& Registry = FContentRegistry::Get();
	ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT(
		"Type = Map\n"
		"Path = /Game/Tests/EnvironmentLevel\n"
		"[Actor]\nName = Sun\nClass = /Script/Engine.DirectionalLight\nRotation = (Pitch=-40,Yaw=10,Roll=0)\n"
		"[Actor]\nName = Sky\nClass = /Script/Engine.SkyLight\n"
		"[Actor]\nName = Fog\nClass = /Script/Engine.ExponentialHeightFog\n"
		"[Actor]\nName = Atmosphere\nClass = /Script/Engine.AtmosphericFog\n"
		"[Actor]\nName = Dome\nClass = /Script/Engine.StaticMeshActor\n"
		"[Actor]\nName = Volume\nClass = /Script/Engine.PostProcessVolume\nProperty.bUnbound = True\nProperty.Priority = 2\n"),
		TEXT("EnvironmentLevel")));

	FTestWorld::FOptions Options;
	Options.Map = TEXT("/Game/Tests/EnvironmentLevel");
	Options.bScanContent = false;
	FTestWorld Test(Options);
	UWorld* World = Test.GetWorld();

	ADirectionalLight* Sun = FindNamed<ADirectionalLight>(World, TEXT("Sun"));
	ASSERT_NE(Sun, nullptr);
	ASSERT_NE(Cast<UDirectionalLightComponent>(Sun->GetLightComponent()), nullptr);
	EXPECT_EQ(Sun->GetRootComponent(), Sun->GetLightComponent());
	EXPECT_NEAR(Sun->GetActorRotation().Pitch, -40.0, 1e-4);
	EXPECT_TRUE(Sun->IsEnabled());
	Sun->SetEnabled(false);
	EXPECT_FALSE(Sun->IsEnabled());

	ASkyLight* Sky = FindNamed<ASkyLight>(World, TEXT("Sky"));
	ASSERT_NE(Sky, nullptr);
	EXPECT_EQ(Sky->GetRootComponent(), Sky->GetLightComponent());
	EXPECT_EQ(Sky->GetLightComponent()->SourceType, SLS_CapturedScene);

	AExponentialHeightFog* Fog = FindNamed<AExponentialHeightFog>(World, TEXT("Fog"));
	ASSERT_NE(Fog, nullptr);
	EXPECT_EQ(Fog->GetRootComponent(), Fog->GetComponent());
	AAtmosphericFog* Atmosphere = FindNamed<AAtmosphericFog>(World, TEXT("Atmosphere"));
	ASSERT_NE(Atmosphere, nullptr);
	EXPECT_EQ(Atmosphere->GetRootComponent(), Atmosphere->GetAtmosphericFogComponent());
	AStaticMeshActor* Dome = FindNamed<AStaticMeshActor>(World, TEXT("Dome"));
	ASSERT_NE(Dome, nullptr);
	EXPECT_EQ(Dome->GetRootComponent(), Dome->GetStaticMeshComponent());

	APostProcessVolume* Volume = FindNamed<APostProcessVolume>(World, TEXT("Volume"));
	ASSERT_NE(Volume, nullptr);
	EXPECT_TRUE(Volume->bEnabled);
	EXPECT_TRUE(Volume->bUnbound);
	EXPECT_EQ(Volume->Priority, 2.f);
	EXPECT_NE(Volume->GetRootComponent(), nullptr);
}

TEST(EnvironmentActors, SkyLightMarksRenderStateAndCapture)
{
	USkyLightComponent* Sky = NewObject<USkyLightComponent>(GetTransientPackage());
	EXPECT_TRUE(Sky->bLowerHemisphereIsBlack);
	EXPECT_FALSE(Sky->IsCaptureDirty());

	// A new cube map matters only to a sky that is taken from a cube map.
	UTextureCube* Cube = NewObject<UTextureCube>(GetTransientPackage());
	Sky->SetCubemap(Cube);
	EXPECT_EQ(Sky->Cubemap, Cube);
	EXPECT_TRUE(Sky->IsRenderStateDirty());
	EXPECT_FALSE(Sky->IsCaptureDirty());
	Sky->SourceType = SLS_SpecifiedCubemap;
	Sky->SetCubemap(nullptr);
	EXPECT_TRUE(Sky->ConsumeCaptureDirty());
	EXPECT_FALSE(Sky->ConsumeCaptureDirty());

	Sky->RecaptureSky();
	EXPECT_TRUE(Sky->IsCaptureDirty());
	Sky->SetIntensity(-2.f);
	EXPECT_EQ(Sky->Intensity, 0.f);
	Sky->SetLightColor(FLinearColor(1.f, 0.f, 0.f, 1.f));
	EXPECT_EQ(Sky->LightColor, FColor(255, 0, 0, 255));
}

TEST(EnvironmentActors, FogLimitsAndPostProcessBlendables)
{
	UExponentialHeightFogComponent* Fog = NewObject<UExponentialHeightFogComponent>(GetTransientPackage());
	Fog->SetFogDensity(-1.f);
	EXPECT_EQ(Fog->FogDensity, 0.f);
	Fog->SetFogMaxOpacity(3.f);
	EXPECT_EQ(Fog->FogMaxOpacity, 1.f);
	Fog->SetStartDistance(250.f);
	Fog->SetFogInscatteringColor(FLinearColor(0.1f, 0.2f, 0.3f, 1.f));
	EXPECT_EQ(Fog->StartDistance, 250.f);
	EXPECT_EQ(Fog->FogInscatteringLuminance, FLinearColor(0.1f, 0.2f, 0.3f, 1.f));

	FPostProcessSettings Settings;
	EXPECT_FALSE(Settings.bOverride_AutoExposureBias);
	EXPECT_EQ(Settings.AutoExposureMethod, AEM_Histogram);
	UObject* First = NewObject<UTextureCube>(GetTransientPackage());
	UObject* Second = NewObject<UTextureCube>(GetTransientPackage());
	Settings.AddBlendable(First, 0.f);
	Settings.AddBlendable(Second, 0.5f);
	Settings.AddBlendable(First, 1.f);
	Settings.AddBlendable(nullptr, 1.f);
	ASSERT_EQ(Settings.WeightedBlendables.Array.Num(), 2);
	EXPECT_EQ(Settings.WeightedBlendables.Array[0].Weight, 1.f);
	EXPECT_EQ(Settings.WeightedBlendables.Array[1].Object, Second);
	Settings.RemoveBlendable(First);
	ASSERT_EQ(Settings.WeightedBlendables.Array.Num(), 1);
	EXPECT_EQ(Settings.WeightedBlendables.Array[0].Object, Second);
}

TEST(EnvironmentActors, XRSystemSlotIsEmptyUntilARuntimeIsInstalled)
{
	struct FTestXR : IXRTrackingSystem
	{
		FName GetSystemName() const override { return FName(TEXT("TestXR")); }
	};
	EXPECT_FALSE(GetEngineXRSystem().IsValid());
	GetEngineXRSystem() = MakeShared<FTestXR, ESPMode::ThreadSafe>();
	EXPECT_EQ(GetEngineXRSystem()->GetSystemName(), FName(TEXT("TestXR")));
	GetEngineXRSystem().Reset();
}
