// The shared pieces of every limit on outside input: a default a setting may change (a bad setting
// keeps the default with one log line; the process lists every limit it declares), a budget that
// refills with time, what a door has already said in its log, and a line an interval of what it
// says of a flood.
#include "CoreGlobals.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/IntervalLog.h"
#include "Misc/LimitSetting.h"
#include "Misc/OutputDeviceMemory.h"
#include "Misc/RefillBudget.h"
#include "Misc/SaidOnce.h"
#include "Templates/Function.h"

#include <gtest/gtest.h>

namespace
{
	const TCHAR* const Section = TEXT("LimitSettingTest");

	class LimitSettingTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (GEngineIni.IsEmpty())
			{
				FConfigCacheIni::LoadGlobalIniFile(GEngineIni, TEXT("Engine"));
			}
			GConfig->EmptySection(Section, GEngineIni);
		}
		void TearDown() override { GConfig->EmptySection(Section, GEngineIni); }
		static void Set(const TCHAR* Key, const TCHAR* Value) { GConfig->SetString(Section, Key, Value, GEngineIni); }
	};
}

TEST_F(LimitSettingTest, ASettingChangesTheLimitAndABadOneKeepsTheDefaultSayingSoOnce)
{
	const TLimitSetting<int64> Bytes(Section, TEXT("MaxBytes"), 16 << 20, 1);
	const TLimitSetting<double> Seconds(Section, TEXT("WaitSeconds"), 2.5, 0.0, 60.0);
	EXPECT_EQ(Bytes.Get(), 16 << 20);
	EXPECT_EQ(Seconds.Get(), 2.5);

	Set(TEXT("MaxBytes"), TEXT(" 4096 "));
	Set(TEXT("WaitSeconds"), TEXT("0.25"));
	EXPECT_EQ(Bytes.Get(), 4096);
	EXPECT_EQ(Seconds.Get(), 0.25);

	FScopedLogCapture Log;
	for (const TCHAR* Bad : {TEXT("0"), TEXT("-5"), TEXT("12kB"), TEXT("1.5"), TEXT(""), TEXT("nan"), TEXT("1e400")})
	{
		Set(TEXT("MaxBytes"), Bad);
		EXPECT_EQ(Bytes.Get(), 16 << 20) << TCHAR_TO_UTF8(Bad);
	}
	Set(TEXT("WaitSeconds"), TEXT("61"));
	EXPECT_EQ(Seconds.Get(), 2.5);
	EXPECT_EQ(Log.CountMatching(TEXT("[LimitSettingTest] MaxBytes=")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("[LimitSettingTest] WaitSeconds=61 is not a number from 0 to 60: the limit stays 2.5")), 1);

	// Whole limits reach the ends of their type, not past them.
	const TLimitSetting<int32> Count(Section, TEXT("MaxItems"), 10);
	Set(TEXT("MaxItems"), TEXT("2147483647"));
	EXPECT_EQ(Count.Get(), 2147483647);
}

TEST_F(LimitSettingTest, ALimitKeepsWhatItReadUntilTheConfigChangesInAnyWay)
{
	const TLimitSetting<int64> Bytes(Section, TEXT("KeptBytes"), 100, 1);
	Set(TEXT("KeptBytes"), TEXT("4096"));
	EXPECT_EQ(Bytes.Get(), 4096);

	// A value changed behind the config's back (no change counted) is not seen: the limit was read once.
	FConfigFile* File = GConfig->Find(GEngineIni);
	ASSERT_NE(File, nullptr);
	const FConfigSection* Held = File->FindSection(Section);
	ASSERT_NE(Held, nullptr);
	*const_cast<FConfigValue*>(Held->Find(TEXT("KeptBytes"))) = FConfigValue(TEXT("7"));
	EXPECT_EQ(Bytes.Get(), 4096);

	// Every way the config changes is seen at the next use.
	const struct
	{
		const char* Change;
		TFunction<void()> Make;
		int64 Expected;
	} Cases[] = {
		{"set through the cache", [] { Set(TEXT("KeptBytes"), TEXT("8192")); }, 8192},
		{"set in the file", [File] { File->SetString(Section, TEXT("KeptBytes"), TEXT("300")); }, 300},
		{"set in the section", [File] {
			 FConfigSection* Each = File->FindOrAddSection(Section);
			 Each->Remove(TEXT("KeptBytes"));
			 Each->Add(TEXT("KeptBytes"), TEXT("301"));
		 }, 301},
		{"key removed", [] { GConfig->RemoveKey(Section, TEXT("KeptBytes"), GEngineIni); }, 100},
		{"set again", [] { Set(TEXT("KeptBytes"), TEXT("302")); }, 302},
	};
	for (const auto& Case : Cases)
	{
		Case.Make();
		EXPECT_EQ(Bytes.Get(), Case.Expected) << Case.Change;
	}

	// No config, then another one, then the first again.
	FConfigCacheIni* const Saved = GConfig;
	GConfig = nullptr;
	EXPECT_EQ(Bytes.Get(), 100);
	{
		FConfigCacheIni Other;
		Other.SetString(Section, TEXT("KeptBytes"), TEXT("55"), GEngineIni);
		GConfig = &Other;
		EXPECT_EQ(Bytes.Get(), 55);
		GConfig = Saved;
	}
	EXPECT_EQ(Bytes.Get(), 302);
}

TEST_F(LimitSettingTest, EveryLimitDeclaredIsListedUntilItGoes)
{
	const auto Listed = [](const TCHAR* Key) {
		int32 Found = 0;
		FLimitSettings::ForEach([&](const FLimitSettingInfo& Info) {
			Found += FCString::Strcmp(Info.Section, Section) == 0 && FCString::Strcmp(Info.Key, Key) == 0;
		});
		return Found;
	};
	{
		const TLimitSetting<int64> Lines(Section, TEXT("MaxLines"), 200, 1, 100000, ELimitIni::Game);
		EXPECT_EQ(Listed(TEXT("MaxLines")), 1);
		FLimitSettings::ForEach([](const FLimitSettingInfo& Info) {
			if (FCString::Strcmp(Info.Key, TEXT("MaxLines")) == 0)
			{
				EXPECT_EQ(Info.Ini, ELimitIni::Game);
				EXPECT_EQ(Info.Default, 200.0);
				EXPECT_EQ(Info.Max, 100000.0);
				EXPECT_TRUE(Info.bWhole);
			}
		});
	}
	EXPECT_EQ(Listed(TEXT("MaxLines")), 0);
}

TEST(RefillBudget, PaysWhatItHoldsRefillsAtItsRateUpToItsBurstAndOwedCostsComeFirst)
{
	FRefillBudget Budget(10.0, 20.0, 100.0);
	EXPECT_TRUE(Budget.TryPay(15.0, 100.0));
	EXPECT_FALSE(Budget.TryPay(6.0, 100.0));
	EXPECT_TRUE(Budget.TryPay(5.0, 100.0));
	// Half a second refills 5; a clock that goes back refills nothing; a long pause only the burst.
	EXPECT_DOUBLE_EQ(Budget.Available(100.5), 5.0);
	EXPECT_DOUBLE_EQ(Budget.Available(99.0), 5.0);
	EXPECT_DOUBLE_EQ(Budget.Available(1000.0), 20.0);
	EXPECT_TRUE(Budget.IsFull(1000.0));
	// A cost paid whatever it held is paid back before anything else can be.
	Budget.PayOwed(50.0, 1000.0);
	EXPECT_FALSE(Budget.TryPay(1.0, 1002.0));
	EXPECT_TRUE(Budget.TryPay(1.0, 1003.1));
	Budget.Reset(1.0, 2.0, 1003.1);
	EXPECT_DOUBLE_EQ(Budget.Available(1100.0), 2.0);
}

TEST(SaidOnce, EachKeyIsSaidOnceAndOnceFullNothingNewIs)
{
	FSaidOnce Said(3);
	EXPECT_TRUE(Said.First(TEXT("a")));
	EXPECT_FALSE(Said.First(TEXT("a")));
	EXPECT_TRUE(Said.First(TEXT("b")));
	EXPECT_TRUE(Said.First(TEXT("c")));
	EXPECT_FALSE(Said.First(TEXT("d")));
	EXPECT_FALSE(Said.WasSaid(TEXT("d")));
	// A sender that left is forgotten, and room is made for the next.
	Said.Forget(TEXT("a"));
	EXPECT_TRUE(Said.First(TEXT("d")));
	EXPECT_EQ(Said.Num(), 3);
}

TEST_F(LimitSettingTest, ASaidOnceBoundBySettingRemembersAsManyAsTheSettingSaysWhenEachKeyComes)
{
	const TLimitSetting<int32> Remembered(Section, TEXT("MaxRemembered"), 2, 0);
	FSaidOnce Said(Remembered);
	EXPECT_TRUE(Said.First(TEXT("a")));
	EXPECT_TRUE(Said.First(TEXT("b")));
	EXPECT_FALSE(Said.First(TEXT("c")));
	Set(TEXT("MaxRemembered"), TEXT("3"));
	EXPECT_TRUE(Said.First(TEXT("c")));
	EXPECT_FALSE(Said.First(TEXT("a")));
	Set(TEXT("MaxRemembered"), TEXT("0"));
	EXPECT_FALSE(Said.First(TEXT("d")));
}

TEST(IntervalLog, AFloodIsSaidOnceAnIntervalEachLineCountingWhatWasHeldBackAndNothingIsLeftUnsaid)
{
	FIntervalLog Log;
	int32 Held = -1;
	double Seconds = 0.0;
	EXPECT_TRUE(Log.Say(100.0, 1.0, Held));
	EXPECT_EQ(Held, 0);
	for (int32 Event = 0; Event < 500; ++Event)
	{
		EXPECT_FALSE(Log.Say(100.0 + Event * 0.001, 1.0, Held));
	}
	EXPECT_EQ(Log.GetHeld(), 500);
	// Not overdue within the interval; then once, with the count and the time since the last line.
	EXPECT_FALSE(Log.TakeOverdue(100.9, 1.0, Held, Seconds));
	ASSERT_TRUE(Log.TakeOverdue(101.0, 1.0, Held, Seconds));
	EXPECT_EQ(Held, 500);
	EXPECT_DOUBLE_EQ(Seconds, 1.0);
	EXPECT_FALSE(Log.TakeOverdue(105.0, 1.0, Held, Seconds));
	// The overdue line counts as the last: the next event within its interval is held back, and
	// the first after it counts that one.
	EXPECT_FALSE(Log.Say(101.5, 1.0, Held));
	ASSERT_TRUE(Log.Say(102.0, 1.0, Held));
	EXPECT_EQ(Held, 1);
	// An interval of 0 says every event.
	EXPECT_TRUE(Log.Say(102.0, 0.0, Held));
	EXPECT_TRUE(Log.Say(102.0, 0.0, Held));
	EXPECT_EQ(Held, 0);
}
