// The render-information record's queries, how the game state applies a record to the level's
// environment actors (sun, sky light, fog, atmosphere, global post-process volume), and the
// process-wide render state.
#include "Atmosphere/AtmosphericFog.h"
#include "Components/AtmosphericFogComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/ExponentialHeightFogComponent.h"
#include "Components/SceneComponent.h"
#include "Components/SkyLightComponent.h"
#include "Data/VornicReaderTypes.h"
#include "Engine/DirectionalLight.h"
#include "Engine/ExponentialHeightFog.h"
#include "Engine/PostProcessVolume.h"
#include "Engine/SkyLight.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "IXRTrackingSystem.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Materials/MaterialParameterCollection.h"
#include "PlayTestWorld.h"
#include "Settings/VornicRenderInfo.h"

using namespace VornicPlayTests;

namespace
{
	// The first five members are the inputs written into a record, and the last four are the
	// answers expected from its queries.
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
	// One cube serves all rows, since the queries depend on whether a texture is set and not on
	// its content.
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
		// The sun needs background type 1 or 3 and bNightMode off. The sixth row has night mode
		// set but ignored: the sun is off although night mode does not count as enabled.
		EXPECT_EQ(Info.IsSunEnabled(), Case.bSun);
		// Both halves are needed. Type 2 with a cube is not HDR, and neither is type 0 without
		// one, while type 3 with a cube is.
		EXPECT_EQ(Info.IsHDREnabled(), Case.bHDR);
		EXPECT_EQ(Info.IsNightModeEnabled(), Case.bNightMode);
		// Three separate things disable the atmosphere in these rows: an active HDR environment,
		// effective night mode, and a backplate type other than 2.
		EXPECT_EQ(Info.DisableAtmosphere(), Case.bNoAtmosphere);
	}
}

TEST(RenderInfo, DefaultsSunRotationAndWhiteTemperature)
{
	FVornicRenderInfo Info;
	// The density is a double holding the float 0.02, which is not the same number as the double
	// 0.02. The cast keeps the comparison exact.
	EXPECT_EQ(Info.FogDensity, static_cast<double>(0.02f));
	EXPECT_EQ(Info.BackgroundType, -1);
	EXPECT_EQ(Info.BackplateType, 2);
	EXPECT_TRUE(Info.bEnableHighlight);
	Info.SolarElevation = 45.0f;
	Info.SolarHorizontalAngle = 10.0f;
	const FRotator Sun = Info.GetSunRotation();
	// Both angles change sign on the way into the rotation. A sun 45 degrees above the horizon
	// shines downwards, hence a pitch of -45.
	EXPECT_EQ(Sun.Pitch, -45.0);
	EXPECT_EQ(Sun.Yaw, -10.0);
	EXPECT_EQ(Sun.Roll, 0.0);

	// The fraction runs from 0 to 1 and is clamped outside that range, so -1 gives the same as 0,
	// and 3 the same as 1.
	const std::pair<float, float> Temperatures[] = {{0.0f, 1500.0f}, {-1.0f, 1500.0f}, {1.0f, 15000.0f}, {3.0f, 15000.0f}};
	for (const auto& [Fraction, Kelvin] : Temperatures)
	{
		Info.Temperature = Fraction;
		EXPECT_EQ(Info.GetWhiteTemperature(), Kelvin) << Fraction;
	}
	Info.Temperature = 0.3704f;
	// On a straight line between the ends, 1500 + 0.3704 * 13500 is about 6500.4, which lies
	// within the tolerance of 1.
	EXPECT_NEAR(Info.GetWhiteTemperature(), 6500.0f, 1.0f);
}

TEST(RenderInfo, SceneExposureIgnoresNonPositiveAndNonFiniteValues)
{
	FVornicSceneExposure::Publish(2.5f);
	EXPECT_EQ(FVornicSceneExposure::Get(), 2.5f);
	FVornicSceneExposure::Publish(0.0f);
	FVornicSceneExposure::Publish(-1.0f);
	FVornicSceneExposure::Publish(std::numeric_limits<float>::infinity());
	// NaN compares false with every number, so a plain test for values of zero or below would let
	// it through.
	FVornicSceneExposure::Publish(std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(FVornicSceneExposure::Get(), 2.5f);
	// The published value is shared by the whole process, so it is put back to 1 for the tests
	// that follow. Publishing 0 could not reset it, as that is ignored.
	FVornicSceneExposure::Publish(1.0f);
}

namespace
{
	// The name is what lets the game state pick these actors out of the level, so it has to match
	// the scene level's. Unreal also expects it to be unused in the world.
	template <typename T>
	T* SpawnNamed(UWorld* World, const TCHAR* Name)
	{
		FActorSpawnParameters Params;
		Params.Name = FName(Name);
		return World->SpawnActor<T>(Params);
	}

	// Reports nothing but a system name, which is all the atmosphere test needs to imitate
	// different runtimes.
	struct FTestXR : IXRTrackingSystem
	{
		explicit FTestXR(const TCHAR* InName) : Name(InName) {}
		FName GetSystemName() const override { return Name; }
		FName Name;
	};
}

// A standalone viewer whose level holds the environment actors of the scene level, of their real classes.
class RenderInfoApplyTest : public testing::Test
{
protected:
	void SetUp() override
	{
		FPlayOptions Options;
		// Begin play is held back so that the environment actors exist by the time BeginPlay runs
		// below. The game state looks them up then.
		Options.bBeginPlay = false;
		World = std::make_unique<FPlayWorld>(Options);
		UWorld* W = World->GetWorld();
		Sun = SpawnNamed<ADirectionalLight>(W, TEXT("TheSun"));
		Sky = SpawnNamed<ASkyLight>(W, TEXT("TheSkyLight"));
		SpawnNamed<AStaticMeshActor>(W, TEXT("TheSkySphere"));
		Fog = SpawnNamed<AExponentialHeightFog>(W, TEXT("TheFog"));
		Atmosphere = SpawnNamed<AAtmosphericFog>(W, TEXT("TheAtmosphere"));
		Volume = SpawnNamed<APostProcessVolume>(W, TEXT("GlobalPostProcessVolume"));
		W->BeginPlay();
		State = World->GameState;
		ASSERT_NE(State, nullptr);
		ASSERT_NE(World->LocalController, nullptr);
		// Starts from default device data on a desktop, so the results do not depend on the
		// machine running the tests. Tests change single fields from here.
		World->LocalController->DeviceData = FDeviceData();
		World->LocalController->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
		Light = State->GetDirectionalLightInScene();
		SkyLight = State->GetSkyComponentInScene();
		// Confirms that the game state found these very actors. Otherwise later checks on Light
		// and SkyLight would say nothing about them.
		ASSERT_EQ(Light, Sun->GetLightComponent());
		ASSERT_EQ(SkyLight, Sky->GetLightComponent());
	}

	// The tracking system belongs to the engine and not to this world, so one left behind would
	// affect later tests. TearDown also runs after a failed assertion in the test body.
	void TearDown() override { GetEngineXRSystem().Reset(); }

	// Returns a reference to the controller's live data, so a change made through it counts for
	// the next ApplyRenderInfo.
	FDeviceData& Device() { return World->LocalController->DeviceData; }

	std::unique_ptr<FPlayWorld> World;
	AVornicViewerGameState* State = nullptr;
	ADirectionalLight* Sun = nullptr;
	ASkyLight* Sky = nullptr;
	AExponentialHeightFog* Fog = nullptr;
	AAtmosphericFog* Atmosphere = nullptr;
	APostProcessVolume* Volume = nullptr;
	// Light and SkyLight are the components as the game state returns them, not found separately
	// by the test. They belong to the actors and live as long as World.
	UDirectionalLightComponent* Light = nullptr;
	USkyLightComponent* SkyLight = nullptr;
};

TEST_F(RenderInfoApplyTest, SunFollowsTheBackgroundKind)
{
	USceneComponent* SunRoot = Sun->GetRootComponent();

	// No background set: the fixed default sun.
	FVornicRenderInfo Plain;
	// Set only to show that it has no effect: with no background type the intensity stays 3.141
	// instead of becoming 5 * 3.141.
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
	// The strength multiplies the default intensity, so 2 gives 6.282.
	EXPECT_FLOAT_EQ(Light->Intensity, 2.0f * 3.141f);
	// The angles are compared with a small tolerance, because converting a rotation can leave
	// rounding errors.
	EXPECT_NEAR(SunRoot->GetRelativeRotation().Pitch, -60.0, 1e-3);
	EXPECT_NEAR(SunRoot->GetRelativeRotation().Yaw, -90.0, 1e-3);
	EXPECT_EQ(Light->LightColor.R, 255);
	EXPECT_EQ(Light->LightColor.G, 0);

	// Night mode switches the sun off; with night mode ignored the default look comes back.
	FVornicRenderInfo Night = Sunny;
	Night.bNightMode = true;
	State->ApplyRenderInfo(Night);
	// The record still has type 1 and a sun strength of 2, but night mode overrides both and gives
	// exactly zero.
	EXPECT_EQ(Light->Intensity, 0.0f);
	Night.bIgnoreNighteMode = true;
	State->ApplyRenderInfo(Night);
	// Ignoring night mode does not bring the sunny look back. The sun query still reads
	// bNightMode, so the default branch applies, with intensity 3.141 instead of 6.282 and pitch
	// -31 instead of -60.
	EXPECT_FLOAT_EQ(Light->Intensity, 3.141f);
	EXPECT_EQ(SunRoot->GetRelativeRotation().Pitch, -31.0);

	// A sun actor that is not a directional light is left alone.
	EXPECT_EQ(State->GetSkyComponentInScene(), SkyLight);
	// A sky light actor in the sun's place has no directional light component, so the lookup
	// returns null and not a component of the wrong type.
	State->SunActor = Sky;
	EXPECT_EQ(State->GetDirectionalLightInScene(), nullptr);
}

TEST_F(RenderInfoApplyTest, SkyLightFollowsTheEnvironmentTheHeadsetAndNightMode)
{
	UTextureCube* Cube = NewObject<UTextureCube>();
	// Represents the cubemap a level's sky light already carries. It differs from Cube, so a check
	// can tell a kept level cubemap from one taken out of the record.
	UTextureCube* LevelCube = NewObject<UTextureCube>();
	UTexture* Flat = NewObject<UTexture2D>();
	const FLinearColor Grey(0.2f, 0.2f, 0.2f, 1.0f);
	const FLinearColor NearBlack(0.001f, 0.001f, 0.001f, 1.0f);

	// The members down to Category describe the record and the device. The rest is what the sky
	// light must look like afterwards.
	struct FCase
	{
		const char* What;
		int32 BackgroundType;
		UTexture* Environment;
		bool bNight;
		bool bHMD;
		const TCHAR* VRDevice;
		EDeviceCategory Category;
		// Expected:
		ESkyLightSourceType Source;
		UTextureCube* Cubemap;
		float Intensity;
		bool bLowerBlack;
		FLinearColor Lower;
	};
	// The intensities show which branch ran: 3 is the record's SkyStrength, 2.5 its
	// EnvironmentBrightness, 4 belongs to night on a desktop and 1 to the remaining cases. A flat
	// texture still counts as an HDR environment, but it is no cube, so the cubemap ends up null.
	// The level's own cubemap is kept only for the Oculus runtime on a desktop computer, with the
	// name matched regardless of case.
	const FCase Cases[] = {
		{"plain background", -1, nullptr, false, false, TEXT(""), EDeviceCategory::eDesktopComputer, SLS_CapturedScene, nullptr, 1.0f, true, Grey},
		{"sun and sky", 1, nullptr, false, false, TEXT(""), EDeviceCategory::eDesktopComputer, SLS_CapturedScene, nullptr, 3.0f, true, Grey},
		{"HDR with sun", 3, Cube, false, false, TEXT(""), EDeviceCategory::eDesktopComputer, SLS_SpecifiedCubemap, Cube, 2.5f, false, Grey},
		{"HDR from a flat texture", 0, Flat, false, false, TEXT(""), EDeviceCategory::eDesktopComputer, SLS_SpecifiedCubemap, nullptr, 2.5f, false, Grey},
		{"night on a desktop", 1, nullptr, true, false, TEXT(""), EDeviceCategory::eDesktopComputer, SLS_CapturedScene, nullptr, 4.0f, true, NearBlack},
		{"night on a PC headset", 1, nullptr, true, true, TEXT("oculusxrhmd"), EDeviceCategory::eDesktopComputer, SLS_SpecifiedCubemap, LevelCube, 1.0f, true, NearBlack},
		{"PC headset by day", 2, nullptr, false, true, TEXT("OculusXRHMD"), EDeviceCategory::eDesktopComputer, SLS_SpecifiedCubemap, LevelCube, 1.0f, true, Grey},
		{"standalone headset", 2, nullptr, false, true, TEXT("OculusXRHMD"), EDeviceCategory::eStandaloneHMD, SLS_CapturedScene, nullptr, 1.0f, true, Grey},
		{"other PC headset", 2, nullptr, false, true, TEXT("OpenXR"), EDeviceCategory::eDesktopComputer, SLS_CapturedScene, nullptr, 1.0f, true, Grey},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// Each case starts from the level's original sky light. Without this, the source and
		// cubemap left by the previous case could make a kept value look right or wrong by
		// accident.
		SkyLight->SourceType = SLS_SpecifiedCubemap;
		SkyLight->SetCubemap(LevelCube);
		// Clears the pending capture, so the dirty flag checked below can only come from this
		// case's ApplyRenderInfo.
		SkyLight->ConsumeCaptureDirty();
		Device().bHasHMD = Case.bHMD;
		Device().VRDeviceName = Case.VRDevice;
		Device().DeviceCategory = Case.Category;

		FVornicRenderInfo Info;
		Info.BackgroundType = Case.BackgroundType;
		Info.HDRTextureCube = Case.Environment;
		// Set in every case, including the flat texture one. The null cubemap expected there shows
		// that the irradiance map does not step in.
		Info.IrradianceMap = Cube;
		Info.bNightMode = Case.bNight;
		Info.SkyStrength = 3.0f;
		Info.EnvironmentBrightness = 2.5f;
		Info.EnvironmentColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
		State->ApplyRenderInfo(Info);

		EXPECT_EQ(SkyLight->SourceType, Case.Source);
		EXPECT_EQ(SkyLight->Cubemap, Case.Cubemap);
		EXPECT_FLOAT_EQ(SkyLight->Intensity, Case.Intensity);
		EXPECT_EQ(static_cast<bool>(SkyLight->bLowerHemisphereIsBlack), Case.bLowerBlack);
		EXPECT_EQ(SkyLight->LowerHemisphereColor, Case.Lower);
		// A specified cubemap alone does not mean HDR, because the Oculus cases use one too. Those
		// have types 1 and 2, so leaving these out keeps just the two HDR rows, and only they take
		// the blue environment colour.
		const bool bHDR = Case.Source == SLS_SpecifiedCubemap && Case.BackgroundType != 2 && Case.BackgroundType != 1;
		EXPECT_EQ(SkyLight->LightColor, bHDR ? FColor(0, 0, 255, 255) : FColor::White);
		// A captured sky is captured again with the new look.
		if (Case.Source == SLS_CapturedScene)
		{
			// The render state is dirty as well, so changed light values reach the renderer along
			// with the new capture.
			EXPECT_TRUE(SkyLight->IsCaptureDirty());
			EXPECT_TRUE(SkyLight->IsRenderStateDirty());
		}
	}
}

TEST_F(RenderInfoApplyTest, FogAndAtmosphere)
{
	UExponentialHeightFogComponent* FogComponent = Fog->GetComponent();
	UAtmosphericFogComponent* AtmosphereComponent = Atmosphere->GetAtmosphericFogComponent();
	// Shown with children hidden: the fog switch leaves the children alone.
	USceneComponent* Child = NewObject<USceneComponent>(Fog, TEXT("Child"));
	Child->SetupAttachment(FogComponent);
	Child->RegisterComponent();
	// The child is hidden by hand before the fog is shown. If the switch were passed on to
	// children, the child would become visible again.
	Child->SetVisibility(false);

	FVornicRenderInfo Info;
	Info.bFogEnabled = true;
	Info.FogDensity = 0.5;
	Info.FogStartDistance = 1200.0;
	Info.FogColor = FLinearColor(0.5f, 0.25f, 0.0f, 1.0f);
	State->ApplyRenderInfo(Info);
	// One half is exact in both float and double, so the narrowed density can be compared without
	// a tolerance.
	EXPECT_EQ(FogComponent->FogDensity, 0.5f);
	EXPECT_EQ(FogComponent->StartDistance, 1200.0f);
	EXPECT_EQ(FogComponent->FogInscatteringLuminance, Info.FogColor);
	EXPECT_TRUE(FogComponent->GetVisibleFlag());
	EXPECT_FALSE(Child->GetVisibleFlag());
	EXPECT_TRUE(AtmosphereComponent->GetVisibleFlag());

	Info.bFogEnabled = false;
	// Any backplate type other than 2 disables the atmosphere. The fog is switched off by its own
	// flag, so the two checks below have separate causes.
	Info.BackplateType = 0;
	State->ApplyRenderInfo(Info);
	EXPECT_FALSE(FogComponent->GetVisibleFlag());
	EXPECT_FALSE(AtmosphereComponent->GetVisibleFlag());

	// A Magic Leap runtime never shows the atmosphere; another runtime does.
	Info.BackplateType = 2;
	// The record is back to a backplate that allows the atmosphere, so only the runtime's name can
	// be hiding it now.
	GetEngineXRSystem() = MakeShared<FTestXR, ESPMode::ThreadSafe>(TEXT("MagicLeap"));
	State->ApplyRenderInfo(Info);
	EXPECT_FALSE(AtmosphereComponent->GetVisibleFlag());
	GetEngineXRSystem() = MakeShared<FTestXR, ESPMode::ThreadSafe>(TEXT("OpenXR"));
	State->ApplyRenderInfo(Info);
	EXPECT_TRUE(AtmosphereComponent->GetVisibleFlag());
}

TEST_F(RenderInfoApplyTest, PostProcessExposureAndColourGrading)
{
	// A reference into the volume, so it shows what ApplyRenderInfo writes, and assigning to it
	// changes the volume itself.
	FPostProcessSettings& Settings = Volume->Settings;
	Settings.ColorContrast = FVector4(0.5, 0.5, 0.5, 1.0);
	// Sets the flag explicitly, because with colour grading enabled the outcome depends on whether
	// the scene has started.
	State->bIsSceneStarted = false;

	// Without colour grading the record's values are applied and switched on.
	FVornicRenderInfo Info;
	Info.ExposureOffset = -1.5f;
	Info.Contrast = 1.2f;
	Info.Saturation = 0.8f;
	Info.Temperature = 1.0f;
	Info.Tint = 0.25f;
	State->ApplyRenderInfo(Info);
	EXPECT_TRUE(Settings.bOverride_AutoExposureBias);
	EXPECT_EQ(Settings.AutoExposureBias, -1.5f);
	// The single contrast value is spread over the three colour channels and the fourth stays 1.
	// It replaces the 0.5 the volume had before.
	EXPECT_EQ(Settings.ColorContrast, FVector4(1.2f, 1.2f, 1.2f, 1.0));
	EXPECT_EQ(Settings.ColorSaturation, FVector4(0.8f, 0.8f, 0.8f, 1.0));
	EXPECT_EQ(Settings.WhiteTemp, 15000.0f);
	EXPECT_EQ(Settings.WhiteTint, 0.25f);
	EXPECT_TRUE(Settings.bOverride_ColorContrast && Settings.bOverride_ColorSaturation && Settings.bOverride_WhiteTemp && Settings.bOverride_WhiteTint);
	// The record's values do not include a gain, so that override must stay off in this branch.
	EXPECT_FALSE(Settings.bOverride_ColorGain);
	EXPECT_TRUE(Settings.bOverride_AutoExposureMethod == 0 && Settings.AutoExposureMethod == AEM_Histogram);

	// With colour grading before the scene starts the volume keeps its own grading, switched on.
	FPostProcessSettings Fresh;
	// Clears the overrides left by the first apply. Otherwise the checks below could not tell new
	// switches from old ones.
	Settings = Fresh;
	Settings.ColorContrast = FVector4(0.5, 0.5, 0.5, 1.0);
	Info.bEnableColorGrading = true;
	State->ApplyRenderInfo(Info);
	EXPECT_TRUE(Settings.bOverride_ColorSaturation && Settings.bOverride_ColorContrast && Settings.bOverride_ColorGain);
	EXPECT_EQ(Settings.ColorContrast, FVector4(0.5, 0.5, 0.5, 1.0));
	// White temperature is not part of the volume's own grading, so its override stays off
	// although the record has a temperature.
	EXPECT_FALSE(Settings.bOverride_WhiteTemp);
	// Once the scene has started the record's values win again.
	State->bIsSceneStarted = true;
	State->ApplyRenderInfo(Info);
	EXPECT_EQ(Settings.ColorContrast, FVector4(1.2f, 1.2f, 1.2f, 1.0));
	EXPECT_TRUE(Settings.bOverride_WhiteTemp);

	// Phones and tablets use manual exposure, with its override switched off.
	Settings.bOverride_AutoExposureMethod = true;
	// Only the platform changes and the device category stays a desktop computer, so the platform
	// alone must select manual exposure.
	Device().Platform = EOSPlatform::eAndroid;
	State->ApplyRenderInfo(Info);
	EXPECT_EQ(Settings.AutoExposureMethod, AEM_Manual);
	EXPECT_FALSE(Settings.bOverride_AutoExposureMethod);

	// A disabled volume takes no exposure bias.
	Settings.bOverride_AutoExposureBias = false;
	// The bias override was cleared just before, so it would be on again if the disabled volume
	// were still written to.
	Volume->bEnabled = false;
	State->ApplyRenderInfo(Info);
	EXPECT_FALSE(Settings.bOverride_AutoExposureBias);
}

TEST_F(RenderInfoApplyTest, MaterialParameterCollectionsTakeTheLook)
{
	ASSERT_NE(State->GeneralMatParams, nullptr);
	ASSERT_NE(State->PostProcessMatParams, nullptr);
	FVornicRenderInfo Info;
	Info.LightMapStrength = 0.4f;
	State->ApplyRenderInfo(Info);
	// The value is read through the world of the game state, since parameter values set at run
	// time are kept per world and not in the collection asset.
	EXPECT_EQ(UKismetMaterialLibrary::GetScalarParameterValue(State, State->GeneralMatParams, TEXT("LightMapStrength")), 0.4f);

	// The volume's colour grading where overridden, white elsewhere.
	Volume->Settings.bOverride_ColorSaturation = true;
	Volume->Settings.ColorSaturation = FVector4(0.5, 0.6, 0.7, 1.0);
	Volume->Settings.bOverride_ColorGain = false;
	// The gain is set to 2 but not overridden, so a result of 2 would mean that the override flag
	// had been disregarded. White, the neutral value, is expected.
	Volume->Settings.ColorGain = FVector4(2.0, 2.0, 2.0, 1.0);
	// Called directly because ApplyRenderInfo would first write the record's own saturation over
	// the volume's settings.
	State->UpdatePostProcessMatParams();
	EXPECT_EQ(UKismetMaterialLibrary::GetVectorParameterValue(State, State->PostProcessMatParams, TEXT("Saturation")), FLinearColor(0.5f, 0.6f, 0.7f, 1.0f));
	EXPECT_EQ(UKismetMaterialLibrary::GetVectorParameterValue(State, State->PostProcessMatParams, TEXT("Gain")), FLinearColor::White);
}

TEST_F(RenderInfoApplyTest, DocumentAmbientOcclusionReachesTheVolumeOnDesktops)
{
	FVornicReaderEventData Data;
	FVornicRenderInfo Document;
	// Level 2 is expected to give intensity 1 and radius 450, and level 1, used further down, 0.8
	// and 350. The different radii make a skipped update visible.
	Document.CornerShadingLevel = 2;
	Data.RenderSettings = &Document;
	State->OnSceneOpen(Data);
	EXPECT_EQ(Volume->Settings.AmbientOcclusionIntensity, 1.0f);
	EXPECT_EQ(Volume->Settings.AmbientOcclusionRadius, 450.0f);
	EXPECT_TRUE(Volume->Settings.bOverride_AmbientOcclusionIntensity && Volume->Settings.bOverride_AmbientOcclusionRadius);

	// A touch screen, or a disabled volume, keeps the volume's own values.
	Document.CornerShadingLevel = 1;
	Data.RenderSettings = &Document;
	Device().DeviceCategory = EDeviceCategory::eTouchScreen;
	State->OnSceneOpen(Data);
	// The document now asks for level 1. A radius still at 450 instead of 350 shows that the touch
	// screen kept the update out.
	EXPECT_EQ(Volume->Settings.AmbientOcclusionRadius, 450.0f);
	Device().DeviceCategory = EDeviceCategory::eDesktopComputer;
	Volume->bEnabled = false;
	State->OnSceneOpen(Data);
	// The device is a desktop again, so only the disabled volume can be holding the old radius.
	EXPECT_EQ(Volume->Settings.AmbientOcclusionRadius, 450.0f);
	Volume->bEnabled = true;
	State->OnSceneOpen(Data);
	// With both obstacles removed the same document takes effect, which shows that the earlier
	// calls were held back by the device and the volume and not by the data.
	EXPECT_EQ(Volume->Settings.AmbientOcclusionIntensity, 0.8f);
	EXPECT_EQ(Volume->Settings.AmbientOcclusionRadius, 350.0f);
}

TEST_F(RenderInfoApplyTest, SetSceneRenderInfoKeepsTheTexturesInForce)
{
	UTexture* Cube = NewObject<UTextureCube>();
	UTexture* Background = NewObject<UTexture2D>();
	// Written straight into the record in force, without applying it, to set up what
	// SetSceneRenderInfo has to preserve.
	State->SceneRenderInfo.HDRTextureCube = Cube;
	State->SceneRenderInfo.BackgroundTexture = Background;
	State->SceneRenderInfo.HDRTextureFiles = {TEXT("/sky/px.png"), TEXT("/sky/nx.png"), TEXT("/sky/py.png"), TEXT("/sky/ny.png"), TEXT("/sky/pz.png"), TEXT("/sky/nz.png")};
	State->SceneRenderInfo.SphericalTextureFile = TEXT("/sky/round.hdr");

	// A change sent over the network carries none of the unreflected source files.
	FVornicRenderInfo Change;
	Change.bNightMode = true;
	// The change brings textures of its own to show that they are discarded: the cube must not
	// replace the one in force, and the spherical texture must not fill an empty place.
	Change.HDRTextureCube = NewObject<UTextureCube>();
	Change.SphericalTexture = NewObject<UTexture2D>();
	// If either object were null, the comparisons below could pass without proving anything.
	ASSERT_NE(Cube, nullptr);
	ASSERT_NE(Change.SphericalTexture, nullptr);
	State->SetSceneRenderInfo(Change);
	// Ordinary settings do come from the change. Just the textures and their source files are
	// carried over from the old record.
	EXPECT_TRUE(State->SceneRenderInfo.bNightMode);
	EXPECT_EQ(State->SceneRenderInfo.HDRTextureCube, Cube);
	EXPECT_EQ(State->SceneRenderInfo.BackgroundTexture, Background);
	// Null because the record in force had no spherical texture. Keeping the old textures includes
	// keeping their absence.
	EXPECT_EQ(State->SceneRenderInfo.SphericalTexture, nullptr);
	// The environment's source files stay with its textures, for the next save.
	EXPECT_EQ(State->SceneRenderInfo.HDRTextureFiles.Num(), 6);
	EXPECT_EQ(State->SceneRenderInfo.SphericalTextureFile, TEXT("/sky/round.hdr"));
	// Standalone: the change is applied at once (night mode: the sun is off).
	EXPECT_EQ(Light->Intensity, 0.0f);
}

TEST_F(RenderInfoApplyTest, RenderStateSwitchesTheEnvironment)
{
	// Looks at the root component through the weak pointer, so the actor must still exist. The
	// fixture spawned all five, and they last as long as its world.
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
	// The sun was hidden by the XRay state before, and Ghost leaves it that way.
	EXPECT_FALSE(Visible(State->SunActor));
	// The 42 set just before is gone. Only a fresh application of the record could have brought
	// back the default 3.141.
	EXPECT_FLOAT_EQ(Light->Intensity, 3.141f);

	// Back to normal: everything shows, then the re-applied record decides the fog.
	State->SceneRenderInfo.bFogEnabled = true;
	// Without this the record applied at the end would hide the fog again, and the loop below,
	// which expects all five actors to show, would fail on it.
	State->SetRenderStateVisibility(true);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	for (const TWeakObjectPtr<AActor>* Actor : {&State->SunActor, &State->SkyLightActor, &State->SkySphereActor, &State->FogActor, &State->AtmosphereActor})
	{
		EXPECT_TRUE(Visible(*Actor));
	}
	State->SceneRenderInfo.bFogEnabled = false;
	State->SetRenderState(EVornicSceneRenderState::Normal, true);
	// The state shows every actor first and applies the record afterwards, so the fog ends up
	// hidden while the sun stays visible.
	EXPECT_FALSE(Visible(State->FogActor));
	EXPECT_TRUE(Visible(State->SunActor));
	// The 360 look shows only the sky sphere.
	State->Apply360RenderInfo(nullptr, nullptr);
	// Null textures are accepted here. The visibility change does not depend on having an image.
	EXPECT_TRUE(Visible(State->SkySphereActor));
	EXPECT_FALSE(Visible(State->SunActor));
	EXPECT_FALSE(Visible(State->AtmosphereActor));
}

TEST(RenderState, WithoutEveryEnvironmentActorOnlyTheValueChanges)
{
	FPlayOptions Options;
	Options.bBeginPlay = false;
	FPlayWorld World(Options);
	// Only the sun exists in this level. The other environment actors are absent, which is the
	// condition under test.
	AActor* Sun = World.SpawnEnvironmentActor(TEXT("TheSun"));
	World.GetWorld()->BeginPlay();
	ASSERT_EQ(World.GameState->SunActor.Get(), Sun);
	// Begin play put the level into its loading look (ghost), hiding the sun.
	Sun->GetRootComponent()->SetVisibility(true, true);
	// With all actors present this call would hide the sun, as the test before shows. Here the
	// state's value changes and the visibility does not.
	World.GameState->SetRenderState(EVornicSceneRenderState::XRay, false);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::XRay);
	EXPECT_TRUE(Sun->GetRootComponent()->IsVisible());
}

TEST(RenderInfoLevels, SceneAndPortalLevelsHoldTheEnvironmentTheGameStateFinds)
{
	UsePrivateFolders();
	// Loads the real maps instead of spawning actors, so a renamed or missing environment actor in
	// either map makes the test fail.
	for (const TCHAR* Map : {TEXT("/Game/Maps/BasicLevel"), TEXT("/Game/Maps/ZudeRuruDizuz")})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Map));
		FTestWorld::FOptions Options;
		Options.Map = Map;
		Options.GameInstanceClass = UVornicGameInstance::StaticClass();
		FTestWorld Test(Options);
		const AVornicViewerGameState* State = Test.GetWorld()->GetGameState<AVornicViewerGameState>();
		ASSERT_NE(State, nullptr);
		EXPECT_NE(State->GetDirectionalLightInScene(), nullptr);
		EXPECT_NE(State->GetSkyComponentInScene(), nullptr);
		// The sky sphere is accepted as any actor with a root component, whereas the fog, the
		// atmosphere and the volume must be of their exact kinds or derived from them.
		EXPECT_TRUE(State->SkySphereActor.IsValid() && State->SkySphereActor->GetRootComponent());
		EXPECT_TRUE(Cast<AExponentialHeightFog>(State->FogActor.Get()));
		EXPECT_TRUE(Cast<AAtmosphericFog>(State->AtmosphereActor.Get()));
		const APostProcessVolume* Volume = Cast<APostProcessVolume>(State->GlobalPostProcessVolume.Get());
		ASSERT_NE(Volume, nullptr);
		// An unbound volume affects the whole level wherever the camera is, which a global look
		// depends on.
		EXPECT_TRUE(Volume->bUnbound);
		// The instance is shut down while its world still exists, before Test is destroyed at the
		// end of this pass and the next map is loaded.
		if (UGameInstance* Instance = Test.GetGameInstance())
		{
			Instance->Shutdown();
		}
	}
}
