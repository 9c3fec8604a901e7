// The dedicated server's tasks on their own: the memory watch's reporting bands, the download's
// progress steps and target file.
#include "Managers/VornicServerTasks.h"

#include <gtest/gtest.h>

#include <cstdint>

// The new percentage alone picks the band, so equal steps can differ: 78 to 80 is silent because a
// result up to 80 needs a change of 5, while 79 to 81 is reported because 81 needs only 2.
TEST(ServerMemoryWatch, ReportsByBandOfTheNewPercentage)
{
	struct FCase
	{
		// The percentage last reported, which is not necessarily the one last measured.
		int32 Last;
		int32 Percent;
		bool bReport;
	};
	const FCase Cases[] = {
		{0, 0, false}, {0, 4, false}, {0, 5, true}, {5, 9, false}, {5, 10, true}, {80, 76, false}, {80, 75, true}, {78, 80, false}, {75, 80, true},
		// 81 to 90: a change of 2 or more.
		{80, 81, false}, {79, 81, true}, {84, 85, false}, {84, 86, true}, {88, 86, true}, {86, 85, false},
		// Above 90: every change; a fall to 90 is back in the middle band.
		{90, 91, true}, {92, 91, true}, {91, 90, false}, {89, 90, false}, {95, 150, true}, {150, 150, false}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FVornicDedicatedServerWatchMemoryLimitTask::ShouldReport(Case.Last, Case.Percent), Case.bReport)
			<< Case.Last << " -> " << Case.Percent;
	}
}

TEST(ServerMemoryWatch, PercentIsTruncatedAndSafeForAnySize)
{
	EXPECT_EQ(FVornicDedicatedServerWatchMemoryLimitTask::PercentOf(0, 100), 0);
	EXPECT_EQ(FVornicDedicatedServerWatchMemoryLimitTask::PercentOf(999, 1000), 99);
	// Use above the limit is not capped at 100: twice the limit gives 200.
	EXPECT_EQ(FVornicDedicatedServerWatchMemoryLimitTask::PercentOf(1ull << 41, 1ull << 40), 200);
	// Multiplying this use by 100 in 64 bits would wrap around, yet the true ratio has to come
	// out.
	EXPECT_EQ(FVornicDedicatedServerWatchMemoryLimitTask::PercentOf(UINT64_MAX, UINT64_MAX - 1), 100);
	// A ratio too large for int32 is held at its maximum instead of turning negative.
	EXPECT_EQ(FVornicDedicatedServerWatchMemoryLimitTask::PercentOf(UINT64_MAX, 1), MAX_int32);
	EXPECT_EQ(FVornicDedicatedServerWatchMemoryLimitTask::PercentOf(5, 0), 0);
}

TEST(ServerMemoryWatch, RisingUseIsReportedFromTheFirstFivePerCent)
{
	// With a limit of 100 the bytes used equal the percentage. The silent 4 does not move the
	// reference, so 5 is still compared with 0 and reported; 9 is then only 4 away from 5.
	FVornicDedicatedServerWatchMemoryLimitTask Watch(nullptr, TEXT("lobby"), TEXT("gs"), 100);
	TArray<int32> Reported;
	for (uint64 Used : {0, 4, 5, 9, 10})
	{
		if (Watch.Measure(Used))
		{
			Reported.Add(Watch.GetLastReported());
		}
	}
	EXPECT_EQ(Reported, (TArray<int32>{5, 10}));
	EXPECT_FALSE(Watch.IsDone());

	// A limit of 0 reports nothing and never divides.
	FVornicDedicatedServerWatchMemoryLimitTask NoLimit(nullptr, TEXT("lobby"), TEXT("gs"), 0);
	EXPECT_FALSE(NoLimit.Measure(1ull << 30));
	NoLimit.Tick();
	EXPECT_EQ(NoLimit.GetLastReported(), 0);
	EXPECT_EQ(NoLimit.ToString(), TEXT("FVornicDedicatedServerWatchMemoryLimitTask"));
}

TEST(ServerDownload, ProgressGoesInTenPerCentSteps)
{
	// Steps round down, so 99 still shows 90 and 100 appears only for a complete download.
	const int32 Cases[][2] = {{0, 0}, {7, 0}, {9, 0}, {13, 10}, {19, 10}, {20, 20}, {99, 90}, {100, 100}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FVornicServerDownloadVRPackgeTask::ProgressStep(Case[0]), Case[1]) << Case[0];
	}
}

TEST(ServerDownload, TargetFileStaysInsideThePackagesFolder)
{
	EXPECT_TRUE(FVornicServerDownloadVRPackgeTask::GetTargetPath(TEXT("pkg-42")).EndsWith(TEXT("/Packages/pkg-42.vrpackage")));
	EXPECT_FALSE(FVornicServerDownloadVRPackgeTask::GetTargetPath(TEXT("pkg-42")).Contains(TEXT("//")));
	// An empty path is the refusal, so a caller has to test for it before writing. Separators,
	// blanks and dots in the identifier all lead to it.
	for (const TCHAR* Guid : {TEXT(""), TEXT("../../etc/passwd"), TEXT("a/b"), TEXT("a\\b"), TEXT("a b"), TEXT("x.vrpackage")})
	{
		EXPECT_TRUE(FVornicServerDownloadVRPackgeTask::GetTargetPath(Guid).IsEmpty()) << TCHAR_TO_UTF8(Guid);
	}
}

TEST(ServerTasks, NamesCarryTheErrorText)
{
	FVornicAddNewVRPackgeTask Register(TEXT(""));
	EXPECT_EQ(Register.ToString(), TEXT("FVornicAddNewVRPackgeTask:  "));
	// An empty identifier needs no lookup and succeeds on the first tick.
	Register.Initialize();
	Register.Tick();
	EXPECT_TRUE(Register.IsDone());
	EXPECT_TRUE(Register.WasSuccessful());

	// Without a chat manager the task ends as failed inside Initialize, before any tick, so
	// whatever waits for IsDone can go on.
	FVornicXMPPJoinMUCTask Join(nullptr, TEXT("lobby"));
	Join.Initialize();
	EXPECT_TRUE(Join.IsDone());
	EXPECT_FALSE(Join.WasSuccessful());
	EXPECT_EQ(Join.ToString(), TEXT("FVornicXMPPJoinMUCTask"));

	// The login also ends at once, but unlike the join it adds its reason to the name.
	FVornicXMPPLoginTask Login(nullptr, TEXT("srv@chat"), TEXT("pw"), TEXT("gs"));
	Login.Initialize();
	EXPECT_TRUE(Login.IsDone());
	EXPECT_EQ(Login.ToString(), TEXT("FVornicXMPPLoginTask No chat manager"));
}
