// The headset start task looks for the game's window every half second, eleven times at most.
#include "../Play/PlayTestWorld.h"

#include "Engine/GameEngine.h"
#include "Managers/VornicStartWMRVRTask.h"

#include <gtest/gtest.h>

namespace
{
	TEST(HeadsetStartTask, SucceedsAtTheFirstCheckThatFindsTheWindowAndFailsAfterEleven)
	{
		struct FCase
		{
			// When the window appears; negative: never.
			float WindowAt;
			bool bSucceeds;
			// Checks made by the time the task completed.
			int32 Attempts;
			float CompletesBy;
		};
		const FCase Cases[] = {
			{0.f, true, 1, 0.1f},
			// The check at 3 s is the seventh (Attempts 6 when it runs).
			{2.8f, true, 7, 3.1f},
			{-1.f, false, 11, 5.6f},
		};
		for (const FCase& Case : Cases)
		{
			VornicPlayTests::FPlayWorld Play;
			UGameEngine* Engine = Cast<UGameEngine>(GEngine);
			ASSERT_NE(Engine, nullptr);
			const TSharedPtr<FSceneViewport> Kept = Engine->SceneViewport;
			Engine->SceneViewport.Reset();
			const TSharedPtr<FSceneViewport> Shown = Play.Viewport->GetSharedGameViewport();
			ASSERT_TRUE(Shown.IsValid());

			FVornicStartWMRVRTask Task(Engine, Play.GetWorld());
			Task.Initialize();
			float Elapsed = 0.f;
			const float Step = 0.05f;
			while (!Task.bIsComplete && Elapsed < 7.f)
			{
				if (Case.WindowAt >= 0.f && Elapsed >= Case.WindowAt)
				{
					Engine->SceneViewport = Shown;
				}
				Play.Tick(Step);
				Elapsed += Step;
			}
			EXPECT_TRUE(Task.bIsComplete) << Case.WindowAt;
			EXPECT_EQ(static_cast<bool>(Task.bWasSuccessful), Case.bSucceeds) << Case.WindowAt;
			EXPECT_EQ(Task.Attempts, Case.Attempts) << Case.WindowAt;
			EXPECT_LE(Elapsed, Case.CompletesBy + Step) << Case.WindowAt;
			// Delivered, the task stops looking.
			Task.Finalize();
			const int32 Attempts = Task.Attempts;
			Play.TickFor(1.f);
			EXPECT_EQ(Task.Attempts, Attempts);
			Engine->SceneViewport = Kept;
		}
	}

	TEST(HeadsetStartTask, ATaskDroppedUnfinishedLeavesNoTimerBehind)
	{
		VornicPlayTests::FPlayWorld Play;
		{
			FVornicStartWMRVRTask Task(Cast<UGameEngine>(GEngine), Play.GetWorld());
			Task.Initialize();
		}
		// The queue deletes tasks left at shutdown without finalising them.
		Play.TickFor(1.f);
		SUCCEED();
	}
}
