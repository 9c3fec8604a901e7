// The splat renderer's settings: every console variable with its default, and the values one
// rendering situation gets from them (clamps, per-platform values that follow the global ones).
#include "VornicSplatSettings.h"

#include "HAL/IConsoleManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
	// Takes the name without its common prefix: "LOD" finds r.Vornic.Splat.LOD. An unknown name
	// gives null, which callers assert on before using the result.
	IConsoleVariable* Find(const TCHAR* Name)
	{
		return IConsoleManager::Get().FindConsoleVariable(*(FString(TEXT("r.Vornic.Splat.")) + Name));
	}

	// Sets variables for one test and puts their earlier values back.
	class FSettingsScope
	{
	public:
		// The assertion returns from this function alone, so a misspelt name marks the test as
		// failed but the test body carries on.
		void Set(const TCHAR* Name, const TCHAR* Value)
		{
			IConsoleVariable* Variable = Find(Name);
			ASSERT_NE(Variable, nullptr) << TCHAR_TO_UTF8(Name);
			// The value is read before the new one is written. A variable set twice gets two
			// entries, and the second holds the first test value, not the original.
			Saved.emplace_back(Variable, Variable->GetString());
			Variable->Set(Value, ECVF_SetByConsole);
		}
		~FSettingsScope()
		{
			// Newest entry first, so a variable that was set several times ends at its oldest
			// saved value. LOD, set six times below, would otherwise be left at a mode from the
			// case table.
			for (auto It = Saved.rbegin(); It != Saved.rend(); ++It)
			{
				It->first->Set(*It->second, ECVF_SetByConsole);
			}
		}

	private:
		std::vector<std::pair<IConsoleVariable*, FString>> Saved;
	};
}

TEST(SplatSettings, EverySettingExistsWithItsDefaultAndIsReadOnTheRenderThread)
{
	// Integer settings are listed as floats too, so that one table and one comparison serve both
	// kinds. A new or changed setting needs its row here.
	const std::pair<const TCHAR*, float> Defaults[] = {
		{TEXT("Enable"), 1}, {TEXT("CompositeAfterTonemap"), 1}, {TEXT("DepthBind"), 1}, {TEXT("DepthWrite"), 0}, {TEXT("ComputePrepass"), 0},
		{TEXT("SigmaCutoff"), 2.8284271f}, {TEXT("SizeBoost"), 1}, {TEXT("QualityScale"), 1}, {TEXT("Sharpness"), 1}, {TEXT("Dilation"), 0.3f},
		{TEXT("Compensation"), 0}, {TEXT("MaxScreenRadiusPixels"), 1024}, {TEXT("MaxScreenRadius"), 0}, {TEXT("ConjugateRotation"), 0},
		{TEXT("WebFocalCompat"), 0}, {TEXT("LegacyLook"), 0}, {TEXT("AlphaGain"), 1}, {TEXT("OpacityPower"), 1}, {TEXT("AlphaThreshold"), 1.0f / 255.0f},
		{TEXT("SrgbToLinear"), 1}, {TEXT("InverseTonemap"), 0}, {TEXT("PerSplatSort"), 2}, {TEXT("ResortAngle"), 4}, {TEXT("ResortDistance"), 20},
		{TEXT("SortStaleAngle"), 90}, {TEXT("SortCullMargin"), 2}, {TEXT("VRSortCullMargin"), 1.2f}, {TEXT("LOD"), 3}, {TEXT("LODBudget"), 300000},
		{TEXT("MobileLODBudget"), -1}, {TEXT("DesktopLODBudget"), 0}, {TEXT("LODStartDistance"), 200}, {TEXT("LODMinLevel"), 0}, {TEXT("LODMaxStride"), 8},
		{TEXT("LODSizeCompensation"), 1}, {TEXT("MaxSplatsPerView"), 0}, {TEXT("MobileMaxSplatsPerView"), 0}, {TEXT("DesktopQualityScale"), 1},
		{TEXT("MobileQualityScale"), 1}, {TEXT("VRQualityScale"), 0.75f}, {TEXT("PCVRQualityScale"), 1}, {TEXT("MobileSizeBoost"), 1},
		{TEXT("PCVRSizeBoost"), 1}, {TEXT("MobileSigmaCutoff"), -1}, {TEXT("VRSigmaCutoff"), -1}, {TEXT("PCVRSigmaCutoff"), -1},
		{TEXT("MobileAlphaGain"), -1}, {TEXT("DebugView"), 0}, {TEXT("Diag"), 1}, {TEXT("LogStats"), 1}, {TEXT("PerfSweep"), 0},
		{TEXT("PerfSweepSeconds"), 4},
	};
	// The count is spelled out so that a row dropped from the table by accident fails the test.
	EXPECT_EQ(std::size(Defaults), 52u);
	for (const auto& [Name, Default] : Defaults)
	{
		const IConsoleVariable* Variable = Find(Name);
		// A missing variable ends the test here, since the lines below dereference the pointer.
		ASSERT_NE(Variable, nullptr) << TCHAR_TO_UTF8(Name);
		EXPECT_FLOAT_EQ(Variable->GetFloat(), Default) << TCHAR_TO_UTF8(Name);
		EXPECT_TRUE(Variable->TestFlags(ECVF_RenderThreadSafe)) << TCHAR_TO_UTF8(Name);
	}

	// For reads the console's current values, so these expectations hold only while the variables
	// still have the defaults checked above.
	const FVornicSplatSettings Desktop = FVornicSplatSettings::For(EVornicSplatPlatform::Desktop);
	EXPECT_FLOAT_EQ(Desktop.SigmaCutoff, 2.8284271f);
	EXPECT_EQ(Desktop.LODBudget, 0) << "the desktop does not thin by default";
	// The global scale is 1 and the headset's own is 0.75, which gives 0.75.
	EXPECT_FLOAT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::VR).QualityScale, 0.75f);
	EXPECT_FLOAT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::VR).SortCullMargin, 1.2f);
	// MobileLODBudget is -1, which means "use LODBudget", and the default mode 3 is one that lets
	// the phone thin. Both are needed to reach 300000.
	EXPECT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Mobile).LODBudget, 300000) << "the phone follows LODBudget";
}

TEST(SplatSettings, ClampsActWhereUsedAndPlatformValuesFollowTheGlobalOnes)
{
	// One scope serves the whole test: values set early, such as SigmaCutoff 10, stay in force
	// until the end unless set again.
	FSettingsScope Scope;
	Scope.Set(TEXT("SigmaCutoff"), TEXT("10"));
	Scope.Set(TEXT("VRSigmaCutoff"), TEXT("1.75"));
	Scope.Set(TEXT("QualityScale"), TEXT("0.1"));
	Scope.Set(TEXT("MaxScreenRadius"), TEXT("0.4"));
	Scope.Set(TEXT("LODMaxStride"), TEXT("1"));
	Scope.Set(TEXT("MobileAlphaGain"), TEXT("0"));
	EXPECT_FLOAT_EQ(Find(TEXT("SigmaCutoff"))->GetFloat(), 10.0f) << "the console keeps what was set";
	// The upper clamp acts while the settings are gathered: 10 becomes 6 here, although the
	// console variable still reads 10.
	EXPECT_FLOAT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop).SigmaCutoff, 6.0f);
	EXPECT_FLOAT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::PCVR).SigmaCutoff, 6.0f) << "PC VR's -1 follows the global cutoff";
	// The headset has its own cutoff of 1.75, so the global 10 does not reach it.
	EXPECT_FLOAT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::VR).SigmaCutoff, 1.75f);
	EXPECT_FLOAT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop).QualityScale, 0.2f);
	// 0.4 of a view 1000 pixels high is 400, while MaxScreenRadiusPixels still has its default of
	// 1024.
	EXPECT_FLOAT_EQ(FVornicSplatSettings::MaxScreenRadiusPixels(1000.0f), 400.0f) << "the fraction of the height wins over 1024 pixels";
	EXPECT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop).LODMaxStride, 1);
	// Zero counts as a real value for the phone. A negative one, like the default -1, is what
	// stands for following the global gain.
	EXPECT_FLOAT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Mobile).AlphaGain, 0.0f) << "the phone's own gain from 0 up";
	EXPECT_FLOAT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop).AlphaGain, 1.0f);

	// Which platforms thin, by the LOD mode.
	struct FCase
	{
		// The mode as console text, then the budget expected on each platform, where 0 means no
		// thinning.
		const TCHAR* Mode;
		int32 Desktop, Mobile, VR, PCVR;
	};
	// The desktop's default budget is 0, which could not show whether the mode affects it. A
	// nonzero budget can, and it has to come out the same in every row.
	Scope.Set(TEXT("DesktopLODBudget"), TEXT("1200000"));
	// Mode 0 thins none of the other three platforms, 1 thins all three, 2 the headset alone, and
	// 3 the phone and the headset. The unknown mode 7 behaves like 0.
	const FCase Cases[] = {
		{TEXT("0"), 1200000, 0, 0, 0},
		{TEXT("1"), 1200000, 300000, 300000, 300000},
		{TEXT("2"), 1200000, 0, 300000, 0},
		{TEXT("3"), 1200000, 300000, 300000, 0},
		{TEXT("7"), 1200000, 0, 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		Scope.Set(TEXT("LOD"), Case.Mode);
		EXPECT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop).LODBudget, Case.Desktop) << TCHAR_TO_UTF8(Case.Mode);
		EXPECT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Mobile).LODBudget, Case.Mobile) << TCHAR_TO_UTF8(Case.Mode);
		EXPECT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::VR).LODBudget, Case.VR) << TCHAR_TO_UTF8(Case.Mode);
		EXPECT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::PCVR).LODBudget, Case.PCVR) << TCHAR_TO_UTF8(Case.Mode);
	}
	Scope.Set(TEXT("MobileLODBudget"), TEXT("0"));
	// Back to a mode in which the phone would thin, so that the 0 expected next can come only from
	// the phone's own budget.
	Scope.Set(TEXT("LOD"), TEXT("3"));
	EXPECT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Mobile).LODBudget, 0) << "0 disables the phone's thinning";
	// With the second argument true in both calls, the first one decides between headset and
	// phone.
	EXPECT_EQ(FVornicSplatSettings::PlatformOf(true, true), EVornicSplatPlatform::VR);
	EXPECT_EQ(FVornicSplatSettings::PlatformOf(false, true), EVornicSplatPlatform::Mobile);

	// Depth binding: 1 automatic, 2 always, any other value never.
	for (const TPair<const TCHAR*, int32>& Bind : {TPair<const TCHAR*, int32>(TEXT("1"), 1), TPair<const TCHAR*, int32>(TEXT("2"), 2),
			 TPair<const TCHAR*, int32>(TEXT("3"), 0), TPair<const TCHAR*, int32>(TEXT("-1"), 0), TPair<const TCHAR*, int32>(TEXT("0"), 0)})
	{
		// The out-of-range values 3 and -1 must come out as 0 rather than be clamped to the
		// nearest valid mode.
		Scope.Set(TEXT("DepthBind"), Bind.Key);
		EXPECT_EQ(FVornicSplatSettings::For(EVornicSplatPlatform::Desktop).DepthBind, Bind.Value) << TCHAR_TO_UTF8(Bind.Key);
	}
}
