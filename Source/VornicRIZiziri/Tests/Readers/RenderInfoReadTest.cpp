// Render information: the values older documents were rendered with, by document version; unit and
// exposure conversions; the sun, sky and environment part; the light-map strength only when the scene
// graph asked for light maps.
#include "ReaderTestKit.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Settings/VornicRenderInfo.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

namespace
{
// Every version-gated setting away from the value older documents get.
const char* const VRInfo = "vrinfo { ExposureOffset: 0.75 MessageBoxesScale: 2 HighlightEnabled: false "
						   "BrightnessFactorOnStandaloneDevices: 3 VoiceCommunication: 2 CollaborationInteractionEnabled: true "
						   "Contrast: 0.5 Saturation: 0.6 Temperature: 0.7 Tint: 0.2 GrabbableSequenceTrackEmphasis: 0.5 "
						   "LightMapStrength: 0.4 LOD1Distance: 2 FogStartDistance: 3 }";

const FVornicRenderInfo* Info(const FRead& Read)
{
	const TArray<FVornicLoadedDataPtr> Records = Read.OfKind(EVornicLoadedKind::RenderInfo);
	return Records.Num() == 1 ? &static_cast<const FVornicLoadedRenderInfo&>(*Records[0]).RenderInfo : nullptr;
}
} // namespace

TEST(RenderInfoRead, VersionGatedSettings)
{
	struct FCase
	{
		int32 Version;
		float Exposure;
		float MessageBoxes;
		bool bHighlight;
		float Brightness;
		int32 Voice;
		bool bInteraction;
		float Contrast;
		float Temperature;
		bool bColorGrading;
		float Thickness;
	};
	const FCase Cases[] = {
		{10206, 0.0f, 1.0f, true, 1.0f, 0, false, 1.4f, 0.3704f, true, 0.75f},
		{10207, 0.0f, 2.0f, true, 1.0f, 0, false, 1.4f, 0.3704f, true, 0.75f},
		{10306, 0.0f, 2.0f, true, 1.0f, 0, false, 1.4f, 0.3704f, true, 0.75f},
		{10307, 0.0f, 2.0f, false, 1.0f, 0, false, 1.4f, 0.3704f, true, 0.75f},
		{10320, 0.0f, 2.0f, false, 1.0f, 0, false, 1.4f, 0.3704f, true, 0.75f},
		{10321, 0.0f, 2.0f, false, 1.0f, 0, false, 1.0f, 0.3704f, false, 0.75f},
		{10324, 0.0f, 2.0f, false, 3.0f, 0, false, 1.0f, 0.3704f, false, 0.75f},
		{10325, 0.0f, 2.0f, false, 3.0f, 2, false, 1.0f, 0.3704f, false, 0.75f},
		{10326, 0.0f, 2.0f, false, 3.0f, 2, true, 1.0f, 0.3704f, false, 0.75f},
		{10327, 1.0f, 2.0f, false, 3.0f, 2, true, 0.5f, 0.7f, false, 0.75f},
		{160000, 1.0f, 2.0f, false, 3.0f, 2, true, 0.5f, 0.7f, false, 0.75f},
		{160001, 1.0f, 2.0f, false, 3.0f, 2, true, 0.5f, 0.7f, false, 0.5f},
	};
	for (const FCase& Case : Cases)
	{
		FTempDir Folder;
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Case.Version) + " Sections { SceneRenderInfo { " + VRInfo + " } }");
		ASSERT_TRUE(Read.Success()) << Case.Version;
		const FVornicRenderInfo* R = Info(Read);
		ASSERT_TRUE(R) << Case.Version;
		EXPECT_FLOAT_EQ(R->ExposureOffset, Case.Exposure) << Case.Version;
		EXPECT_FLOAT_EQ(R->MessageBoxesScale, Case.MessageBoxes) << Case.Version;
		EXPECT_EQ(R->bEnableHighlight, Case.bHighlight) << Case.Version;
		EXPECT_FLOAT_EQ(R->StandaloneBrightnessFactor, Case.Brightness) << Case.Version;
		EXPECT_EQ(R->VoiceCommunication, Case.Voice) << Case.Version;
		EXPECT_EQ(R->bEnableInteractionInitially, Case.bInteraction) << Case.Version;
		EXPECT_FLOAT_EQ(R->Contrast, Case.Contrast) << Case.Version;
		EXPECT_FLOAT_EQ(R->Saturation, Case.Version >= 10327 ? 0.6f : Case.Contrast) << Case.Version;
		EXPECT_FLOAT_EQ(R->Temperature, Case.Temperature) << Case.Version;
		EXPECT_FLOAT_EQ(R->Tint, Case.Version >= 10327 ? 0.2f : 0.0f) << Case.Version;
		EXPECT_EQ(R->bEnableColorGrading, Case.bColorGrading) << Case.Version;
		EXPECT_FLOAT_EQ(R->GrabbableSequenceHelperThickness, Case.Thickness) << Case.Version;
		// Distances in centimetres; no scene graph asked for light maps.
		EXPECT_FLOAT_EQ(R->LOD1Distance, 200.0f) << Case.Version;
		EXPECT_DOUBLE_EQ(R->FogStartDistance, 300.0) << Case.Version;
		EXPECT_FLOAT_EQ(R->LightMapStrength, 1.0f) << Case.Version;
	}
}

TEST(RenderInfoRead, ExposureSunSkyAndLightMaps)
{
	FTempDir Folder;
	// Exposure 0.5 is neutral; the light-map strength is the document's once the scene graph asked for
	// light maps.
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { Scenegraph { UseLightMapForOptimization: true } } Sections { SceneRenderInfo { "
		"vrinfo { ExposureOffset: 0.5 LightMapStrength: 0.4 } "
		"DravikInfo { SkyStrength: 0.5 SunStrength: 2 EnvironmentAngle: 90 Brightness: 3 } } }");
	ASSERT_TRUE(Read.Success());
	const FVornicRenderInfo* R = Info(Read);
	ASSERT_TRUE(R);
	EXPECT_FLOAT_EQ(R->ExposureOffset, 0.0f);
	EXPECT_FLOAT_EQ(R->LightMapStrength, 0.4f);
	EXPECT_FLOAT_EQ(R->SkyStrength, 0.25f);
	EXPECT_FLOAT_EQ(R->SunStrength, 2.0f);
	EXPECT_NEAR(R->EnvironmentAngle, 1.5708f, 1e-4f);
	EXPECT_FLOAT_EQ(R->EnvironmentBrightness, 3.0f);

	// Without a VR part the VR settings keep their defaults and the sun and sky are still read;
	// without the sun and sky part those keep theirs.
	FTempDir Other;
	const FRead Parts = ReadText(Other,
		"Version: 10320 Sections { SceneRenderInfo { DravikInfo { SkyStrength: 2 } } } "
		"Sections { SceneRenderInfo { vrinfo { Contrast: 0.5 } } }");
	ASSERT_TRUE(Parts.Success());
	const TArray<FVornicLoadedDataPtr> Records = Parts.OfKind(EVornicLoadedKind::RenderInfo);
	ASSERT_EQ(Records.Num(), 2);
	const FVornicRenderInfo& SunOnly = static_cast<const FVornicLoadedRenderInfo&>(*Records[0]).RenderInfo;
	const FVornicRenderInfo Defaults;
	EXPECT_FLOAT_EQ(SunOnly.SkyStrength, 4.0f);
	EXPECT_FLOAT_EQ(SunOnly.Contrast, Defaults.Contrast);
	EXPECT_EQ(SunOnly.bEnableColorGrading, Defaults.bEnableColorGrading);
	EXPECT_EQ(SunOnly.bEnableHighlight, Defaults.bEnableHighlight);
	const FVornicRenderInfo& VROnly = static_cast<const FVornicLoadedRenderInfo&>(*Records[1]).RenderInfo;
	EXPECT_FLOAT_EQ(VROnly.Contrast, 1.4f);
	EXPECT_FLOAT_EQ(VROnly.SkyStrength, Defaults.SkyStrength);
	EXPECT_FLOAT_EQ(VROnly.SunStrength, Defaults.SunStrength);
	EXPECT_FLOAT_EQ(VROnly.EnvironmentAngle, Defaults.EnvironmentAngle);
}
