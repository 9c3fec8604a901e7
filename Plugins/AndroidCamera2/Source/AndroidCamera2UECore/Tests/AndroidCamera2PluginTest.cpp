// The device-camera plug-in without a camera: its settings as configured, the rolling timing
// counters, and its two modules.
#include "AndroidCamera2Settings.h"
#include "AndroidCamera2Shaders.h"
#include "AndroidCamera2Subsystem.h"
#include "AndroidCamera2UECore.h"
#include "HAL/PlatformTime.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
	class AndroidCamera2Plugin : public testing::Test
	{
	protected:
		// Runs before each test of this fixture, because the settings read below come from the
		// configuration system. The counter and module tests use plain TEST and do without it.
		void SetUp() override { FConfigCacheIni::InitializeConfigSystem(); }
	};

	// Puts the settings class's section header before the lines, since a config class reads its
	// values from the section named after its class path.
	std::string SettingsText(const char* Lines)
	{
		return std::string("[/Script/AndroidCamera2UECore.AndroidCamera2Settings]\n") + Lines;
	}
}

TEST_F(AndroidCamera2Plugin, PerPlaneSettingsAndTheTimeOutAreReadFromTheConfiguration)
{
	EXPECT_EQ(UAndroidCamera2Settings::StaticClass()->GetConfigName(), FName(TEXT("AndroidCamera2")));
	// The shipped configuration gives the defaults: every plane rendered and captured into its own target.
	const UAndroidCamera2Settings& Shipped = UAndroidCamera2Settings::Get();
	// Y, U, V, in the same order as Targets, because one index walks both arrays.
	const FAndroidCamera2OutputDataSettings* Planes[] = {&Shipped.RenderTargetDataYPlane, &Shipped.RenderTargetDataUPlane, &Shipped.RenderTargetDataVPlane};
	const TCHAR* Targets[] = {TEXT("/AndroidCamera2/DefaultRenderTextures/YPlaneRT2D.YPlaneRT2D"),
		TEXT("/AndroidCamera2/DefaultRenderTextures/UPlaneRT2D.UPlaneRT2D"), TEXT("/AndroidCamera2/DefaultRenderTextures/VPlaneRT2D.VPlaneRT2D")};
	for (int32 Plane = 0; Plane < 3; ++Plane)
	{
		EXPECT_TRUE(Planes[Plane]->bRender) << Plane;
		EXPECT_TRUE(Planes[Plane]->bCaptureBuffer) << Plane;
		EXPECT_EQ(Planes[Plane]->RenderTarget2D.ToString(), Targets[Plane]) << Plane;
	}
	EXPECT_FLOAT_EQ(Shipped.CameraTimeOut, 5.f);
	EXPECT_FALSE(Shipped.bRequestHeadsetCameraPermission);

	// One ini text and what the settings must hold after loading it. Values the text leaves out
	// are expected to keep their defaults, so a case also shows that changing one plane leaves the
	// others alone.
	struct FCase
	{
		const char* What;
		const char* Lines;
		bool bRenderU;
		bool bCaptureV;
		const TCHAR* TargetY;
		float TimeOut;
	};
	const FCase Cases[] = {
		{"planes switched off one by one",
			"RenderTargetDataUPlane=(bRender=False,bCaptureBuffer=True,RenderTarget2D=\"/AndroidCamera2/DefaultRenderTextures/UPlaneRT2D.UPlaneRT2D\")\n"
			"RenderTargetDataVPlane=(bRender=True,bCaptureBuffer=False,RenderTarget2D=\"/AndroidCamera2/DefaultRenderTextures/VPlaneRT2D.VPlaneRT2D\")\n"
			"CameraTimeOut=2.5\n",
			false, false, TEXT("/AndroidCamera2/DefaultRenderTextures/YPlaneRT2D.YPlaneRT2D"), 2.5f},
		{"another target", "RenderTargetDataYPlane=(RenderTarget2D=\"/Game/Screens/CameraY.CameraY\")\n", true, true, TEXT("/Game/Screens/CameraY.CameraY"), 5.f},
		{"a time-out that is no number of seconds", "CameraTimeOut=-1\n", true, true, TEXT("/AndroidCamera2/DefaultRenderTextures/YPlaneRT2D.YPlaneRT2D"), 5.f},
	};
	VornicTests::FScratchFolder Folder("vornic-camera-settings");
	ASSERT_TRUE(Folder.IsValid());
	int32 Index = 0;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// Numbered from Camera1.ini, so that each case reads a file of its own and none sees the
		// lines of another.
		const std::string File = Folder.Path("Camera" + std::to_string(++Index) + ".ini");
		// Write is given the bare file name, while LoadConfig below gets the full path.
		ASSERT_TRUE(Folder.Write(std::filesystem::path(File).filename().string(), SettingsText(Case.Lines)));
		// A fresh object for each case keeps the loaded values out of the shared settings that
		// Get() returns.
		UAndroidCamera2Settings* Settings = NewObject<UAndroidCamera2Settings>(GetTransientPackage());
		Settings->LoadConfig(nullptr, UTF8_TO_TCHAR(File.c_str()));
		// NewObject has already run this once, before the file's values were there. It is run
		// again so that the checks below see the loaded values after it: -1 must end up as 5
		// seconds.
		Settings->PostInitProperties();
		EXPECT_EQ(Settings->RenderTargetDataUPlane.bRender, Case.bRenderU);
		// Holds in every case: the first one turns off only bRender for this plane, so the two
		// flags must be independent.
		EXPECT_TRUE(Settings->RenderTargetDataUPlane.bCaptureBuffer);
		EXPECT_EQ(Settings->RenderTargetDataVPlane.bCaptureBuffer, Case.bCaptureV);
		EXPECT_EQ(Settings->RenderTargetDataYPlane.RenderTarget2D.ToString(), Case.TargetY);
		EXPECT_FLOAT_EQ(Settings->CameraTimeOut, Case.TimeOut);
	}
}

TEST(AndroidCamera2Counters, EachBucketCountsItsCallsAndSpikesAndAWindowLaterItStartsAgain)
{
	// One second in ten buckets, so each bucket spans a tenth of a second.
	FRollingSpikeCounter Counter(1.0, 10);
	EXPECT_EQ(Counter.NumBuckets, 10);
	// With at least two cycles in a bucket, Start + Bucket / 2 is a later time than Start and
	// still in the same bucket.
	ASSERT_GT(Counter.CyclesPerBucket, 1u);
	const uint64 Bucket = Counter.CyclesPerBucket;
	// An exact multiple puts the first call at the very beginning of bucket 1000, which is kept in
	// slot 1000 % 10 = 0.
	const uint64 Start = 1000 * Bucket;
	// Two calls in one bucket, one of them longer than 2 ms; one call in the next bucket.
	Counter.Add(0.001, Start);
	Counter.Add(0.003, Start + Bucket / 2);
	Counter.Add(0.0021, Start + Bucket);
	EXPECT_EQ(Counter.GetCount(), 3);
	// 0.003 and 0.0021 are above the 2 ms limit, 0.001 is not.
	EXPECT_EQ(Counter.GetSpikes(), 2);
	// This is the running bucket number, not the slot, which would be 1.
	EXPECT_EQ(Counter.LastBucket, 1001u);
	EXPECT_EQ(Counter.Counts[1000 % 10], 2);
	EXPECT_EQ(Counter.Spikes[1001 % 10], 1);
	// Ten buckets after the first call its slot is written again: it starts from zero; the second
	// bucket still counts.
	Counter.Add(0.0, Start + 10 * Bucket);
	// Bucket 1010 takes over slot 0, so the two calls of bucket 1000 are gone. The new call and
	// the one in bucket 1001, nine buckets back, make 2; the remaining spike is the 0.0021 call.
	EXPECT_EQ(Counter.GetCount(), 2);
	EXPECT_EQ(Counter.GetSpikes(), 1);
	// A whole window later nothing earlier counts.
	Counter.Add(0.0, Start + 30 * Bucket);
	// Bucket 1030 writes slot 0 again, yet the call of bucket 1001 in slot 1 must be dropped too.
	// Clearing only the slot being written would leave a count of 2.
	EXPECT_EQ(Counter.GetCount(), 1);
	EXPECT_EQ(Counter.GetSpikes(), 0);
	// At least one bucket, whatever is asked for.
	EXPECT_EQ(FRollingSpikeCounter(1.0, 0).NumBuckets, 1);
	// The two process-wide counters are a second in ten buckets each.
	for (const FRollingSpikeCounter* Each : {&UAndroidCamera2Subsystem::GT_W1s(), &UAndroidCamera2Subsystem::RT_W1s()})
	{
		EXPECT_DOUBLE_EQ(Each->WindowSeconds, 1.0);
		EXPECT_EQ(Each->NumBuckets, 10);
	}
	// Separate objects, so calls added to one never show up in the other.
	EXPECT_NE(&UAndroidCamera2Subsystem::GT_W1s(), &UAndroidCamera2Subsystem::RT_W1s());
}

TEST(AndroidCamera2Modules, TheCoreModuleStartsAndTheShaderModuleMapsAShadersFolderOnce)
{
	EXPECT_NE(FModuleManager::Get().LoadModule(TEXT("AndroidCamera2UECore")), nullptr);
	EXPECT_NE(FModuleManager::Get().LoadModule(TEXT("AndroidCamera2Shaders")), nullptr);
	// The plug-in's own folder has no shaders: nothing is mapped.
	EXPECT_FALSE(AllShaderSourceDirectoryMappings().Contains(FAndroidCamera2ShadersModule::VirtualShaderDirectory));

	VornicTests::FScratchFolder Plugin("vornic-camera-plugin");
	ASSERT_TRUE(Plugin.IsValid());
	// Only the path is formed here; the folder does not exist until create_directories below,
	// which is why the first mapping attempt must fail.
	const FString Base = UTF8_TO_TCHAR(Plugin.Path("AndroidCamera2").c_str());
	EXPECT_FALSE(FAndroidCamera2ShadersModule::MapShaderDirectory(Base)) << "no Shaders folder";
	ASSERT_TRUE(std::filesystem::create_directories(Plugin.Path("AndroidCamera2/Shaders")));
	// The same path succeeds now, so the failed attempt left nothing behind that blocks a later
	// one.
	EXPECT_TRUE(FAndroidCamera2ShadersModule::MapShaderDirectory(Base));
	EXPECT_TRUE(AllShaderSourceDirectoryMappings().Contains(FAndroidCamera2ShadersModule::VirtualShaderDirectory));
	// Once mapped, the virtual folder is left as it is.
	ASSERT_TRUE(std::filesystem::create_directories(Plugin.Path("Elsewhere/Shaders")));
	// This folder does have a Shaders folder, so the refusal can only come from the mapping
	// already in place.
	EXPECT_FALSE(FAndroidCamera2ShadersModule::MapShaderDirectory(UTF8_TO_TCHAR(Plugin.Path("Elsewhere").c_str())));
	// Any.usf is never created: the check is on how the virtual path resolves, and it must still
	// lead to the first folder.
	EXPECT_TRUE(GetShaderSourceFilePath(TEXT("/Plugin/AndroidCamera2/Any.usf")).StartsWith(Base));
	// The mappings are shared by the whole process, so without this reset later tests would find
	// the virtual folder pointing into this test's scratch folder.
	ResetAllShaderSourceDirectoryMappings();
}
