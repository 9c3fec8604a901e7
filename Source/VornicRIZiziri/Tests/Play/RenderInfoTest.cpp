// The render-information record's queries, how the game state applies a record to the level's
// environment, and the process-wide render state.
#include "Components/DirectionalLightComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "PlayTestWorld.h"
#include "Settings/VornicRenderInfo.h"

using namespace VornicPlayTests;

namespace
{
	struct FQueryCase
	{
		int32 BackgroundType;
		bool bCube;
		bool bNight;
		bool bIgnoreNight;
		int32 Backplate;
		bool bSun;
		bool bHDR;
		bool bNightMode;
		bool bNoAtmosphere;
	};
}

TEST(RenderInfo, QueriesFollowBackgroundNightModeAndBackplate)
{
	UTexture* Cube = NewObject<UTextureCube>();
	const FQueryCase Cases[] = {
		// type, cube, night, ignore, backplate -> sun, hdr, night, no atmosphere
		{-1, false, false, false, 2, false, false, false, false},
		{2, true, false, false, 2, false, false, false, false},
		{1, false, false, false, 2, true, false, false, false},
		{3, true, false, false, 2, true, true, false, true},
		{0, false, false, false, 2, false, false, false, false}, // HDR without a cube is not HDR
		{1, false, true, true, 2, false, false, false, false},   // the sun reads bNightMode only
		{1, false, true, false, 2, false, false, true, true},
		{1, false, false, false, 0, true, false, false, true},  // backplate other than 2
	};
	for (const FQueryCase& Case : Cases)
	{
		FVornicRenderInfo Info;
		Info.BackgroundType = Case.BackgroundType;
		Info.HDRTextureCube = Case.bCube ? Cube : nullptr;
		Info.bNightMode = Case.bNight;
		Info.bIgnoreNighteMode = Case.bIgnoreNight;
		Info.BackplateType = Case.Backplate;
		SCOPED_TRACE(testing::Message() << "background " << Case.BackgroundType << " night " << Case.bNight << " backplate " << Case.Backplate);
		EXPECT_EQ(Info.IsSunEnabled(), Case.bSun);
		EXPECT_EQ(Info.IsHDREnabled(), Case.bHDR);
		EXPECT_EQ(Info.IsNightModeEnabled(), Case.bNightMode);
		EXPECT_EQ(Info.DisableAtmosphere(), Case.bNoAtmosphere);
	}
}

TEST(RenderInfo, DefaultsSunRotationAndWhiteTemperature)
{
	FVornicRenderInfo Info;
	EXPECT_EQ(Info.FogDensity, static_cast<double>(0.02f));
	EXPECT_EQ(Info.BackgroundType, -1);
	EXPECT_EQ(Info.BackplateType, 2);
	EXPECT_TRUE(Info.bEnableHighlight);
	Info.SolarElevation = 45.0f;
	Info.SolarHorizontalAngle = 10.0f;
	const FRotator Sun = Info.GetSunRotation();
	EXPECT_EQ(Sun.Pitch, -45.0);
	EXPECT_EQ(Sun.Yaw, -10.0);
	EXPECT_EQ(Sun.Roll, 0.0);

	const std::pair<float, float> Temperatures[] = {{0.0f, 1500.0f}, {-1.0f, 1500.0f}, {1.0f, 15000.0f}, {3.0f, 15000.0f}};
	for (const auto& [Fraction, Kelvin] : Temperatures)
	{
		Info.Temperature = Fraction;
		EXPECT_EQ(Info.GetWhiteTemperature(), Kelvin) << Fraction;
	}
	Info.Temperature = 0.3704f;
	EXPECT_NEAR(Info.GetWhiteTemperature(), 6500.0f, 1.0f);
}

TEST(RenderInfo, SceneExposureIgnoresNonPositiveAndNonFiniteValues)
{
	FVornicSceneExposure::Publish(2.5f);
	EXPECT_EQ(FVornicSceneExposure::Get(), 2.5f);
	FVornicSceneExposure::Publish(0.0f);
	FVornicSceneExposure::Publish(-1.0f);
	FVornicSceneExposure::Publish(std::numeric_limits<float>::infinity());
	FVornicSceneExposure::Publish(std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(FVornicSceneExposure::Get(), 2.5f);
	FVornicSceneExposure::Publish(1.0f);
}

class RenderInfoApplyTest : public testing::Test
{
protected:
	void SetUp() override
	{
		FPlayOptions Options;
		Options.bEnvironment = true;
		World = std::make_unique<FPlayWorld>(Options);
		AActor* Sun = World->GameState->SunActor.Get();
		ASSERT_NE(Sun, nullptr);
		Light = NewObject<UDirectionalLightComponent>(Sun, TEXT("Light"));
		Light->SetupAttachment(Sun->GetRootComponent());
		Light->RegisterComponent();
	}

	std::unique_ptr<FPlayWorld> World;
	UDirectionalLightComponent* Light = nullptr;
};

TEST_F(RenderInfoApplyTest, SunFollowsTheBackgroundKind)
{
	AVornicViewerGameState* State = World->GameState;
	USceneComponent* SunRoot = State->SunActor->GetRootComponent();

	// No background set: the fixed default sun.
	FVornicRenderInfo Plain;
	Plain.SunStrength = 5.0f;
	State->ApplyRenderInfo(Plain);
	EXPECT_FLOAT_EQ(Light->Intensity, 3.141f);
	EXPECT_EQ(SunRoot->GetRelativeRotation().Pitch, -31.0);
	EXPECT_EQ(Light->LightColor, FColor::White);

	// Sun and sky: oriented and scaled by the sun strength.
	FVornicRenderInfo Sunny;
	Sunny.BackgroundType = 1;
	Sunny.SunStrength = 2.0f;
	Sunny.SolarElevation = 60.0f;
	Sunny.SolarHorizontalAngle = 90.0f;
	Sunny.SunAlbedo = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
	State->ApplyRenderInfo(Sunny);
	EXPECT_FLOAT_EQ(Light->Intensity, 2.0f * 3.141f);
	EXPECT_NEAR(SunRoot->GetRelativeRotation().Pitch, -60.0, 1e-3);
	EXPECT_NEAR(SunRoot->GetRelativeRotation().Yaw, -90.0, 1e-3);
	EXPECT_EQ(Light->LightColor.R, 255);
	EXPECT_EQ(Light->LightColor.G, 0);

	// Night mode switches the sun off; with night mode ignored the default look comes back.
	FVornicRenderInfo Night = Sunny;
	Night.bNightMode = true;
	State->ApplyRenderInfo(Night);
	EXPECT_EQ(Light->Intensity, 0.0f);
	Night.bIgnoreNighteMode = true;
	State->ApplyRenderInfo(Night);
	EXPECT_FLOAT_EQ(Light->Intensity, 3.141f);
	EXPECT_EQ(SunRoot->GetRelativeRotation().Pitch, -31.0);
}

TEST_F(RenderInfoApplyTest, SetSceneRenderInfoKeepsTheTexturesInForce)
{
	AVornicViewerGameState* State = World->GameState;
	UTexture* Cube = NewObject<UTextureCube>();
	UTexture* Background = NewObject<UTexture2D>();
	State->SceneRenderInfo.HDRTextureCube = Cube;
	State->SceneRenderInfo.BackgroundTexture = Background;

	FVornicRenderInfo Change;
	Change.bNightMode = true;
	Change.HDRTextureCube = NewObject<UTextureCube>();
	Change.SphericalTexture = NewObject<UTexture2D>();
	ASSERT_NE(Cube, nullptr);
	ASSERT_NE(Change.SphericalTexture, nullptr);
	State->SetSceneRenderInfo(Change);
	EXPECT_TRUE(State->SceneRenderInfo.bNightMode);
	EXPECT_EQ(State->SceneRenderInfo.HDRTextureCube, Cube);
	EXPECT_EQ(State->SceneRenderInfo.BackgroundTexture, Background);
	EXPECT_EQ(State->SceneRenderInfo.SphericalTexture, nullptr);
	// Standalone: the change is applied at once (night mode: the sun is off).
	EXPECT_EQ(Light->Intensity, 0.0f);
}

TEST_F(RenderInfoApplyTest, RenderStateSwitchesTheEnvironment)
{
	AVornicViewerGameState* State = World->GameState;
	const auto Visible = [](const TWeakObjectPtr<AActor>& Actor) { return Actor->GetRootComponent()->IsVisible(); };

	State->SetRenderState(EVornicSceneRenderState::XRay, false);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::XRay);
	for (const TWeakObjectPtr<AActor>* Actor : {&State->SunActor, &State->SkyLightActor, &State->SkySphereActor, &State->FogActor, &State->AtmosphereActor})
	{
		EXPECT_FALSE(Visible(*Actor));
	}
	// Ghost changes no visibility but re-applies the render information.
	Light->SetIntensity(42.0f);
	State->SetRenderStateVisibility(false);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	EXPECT_FALSE(Visible(State->SunActor));
	EXPECT_FLOAT_EQ(Light->Intensity, 3.141f);

	State->SetRenderStateVisibility(true);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	for (const TWeakObjectPtr<AActor>* Actor : {&State->SunActor, &State->SkyLightActor, &State->SkySphereActor, &State->FogActor, &State->AtmosphereActor})
	{
		EXPECT_TRUE(Visible(*Actor));
	}
}

TEST(RenderState, WithoutEveryEnvironmentActorOnlyTheValueChanges)
{
	FPlayOptions Options;
	Options.bBeginPlay = false;
	FPlayWorld World(Options);
	AActor* Sun = World.SpawnEnvironmentActor(TEXT("TheSun"));
	World.GetWorld()->BeginPlay();
	ASSERT_EQ(World.GameState->SunActor.Get(), Sun);
	// Begin play put the level into its loading look (ghost), hiding the sun.
	Sun->GetRootComponent()->SetVisibility(true, true);
	World.GameState->SetRenderState(EVornicSceneRenderState::XRay, false);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::XRay);
	EXPECT_TRUE(Sun->GetRootComponent()->IsVisible());
}
