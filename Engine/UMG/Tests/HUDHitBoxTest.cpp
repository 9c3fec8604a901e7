// HUD hit boxes: which box a point finds (priority, consuming input), the cursor entering and
// leaving, clicks and releases, and boxes that are refused.
#include "Engine/World.h"
#include "Tests/EngineTestFixture.h"
#include "UMGTestWidgets.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
	std::string Utf8(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }
}

TEST(HUDHitBoxes, PriorityConsumptionHoverAndClicks)
{
	FTestWorld::FOptions Options;
	Options.bScanContent = false;
	FTestWorld Test(Options);
	ARecordingHUD* HUD = Test.GetWorld()->SpawnActor<ARecordingHUD>(FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(HUD, nullptr);
	const double Nan = std::numeric_limits<double>::quiet_NaN();
	// Back (0..100 square, low priority, lets input through), Menu over its left half (consumes),
	// Badge over Menu's corner (higher still, lets through); then refused boxes.
	HUD->Boxes = {
		{FVector2D(0, 0), FVector2D(100, 100), FName(TEXT("Back")), false, 0},
		{FVector2D(0, 0), FVector2D(50, 100), FName(TEXT("Menu")), true, 5},
		{FVector2D(0, 0), FVector2D(10, 10), FName(TEXT("Badge")), false, 9},
		{FVector2D(200, 0), FVector2D(0, 10), FName(TEXT("Flat")), false, 0},
		{FVector2D(Nan, 0), FVector2D(10, 10), FName(TEXT("Lost")), false, 0},
		{FVector2D(0, 0), FVector2D(10, 10), FName(TEXT("Back")), true, 99},
	};
	HUD->PostRender();
	ASSERT_EQ(HUD->GetHitBoxes().Num(), 3);
	EXPECT_EQ(HUD->GetHitBoxWithName(FName(TEXT("Flat"))), nullptr);

	struct FCase
	{
		FVector2D Point;
		const TCHAR* Topmost;
		const TCHAR* Clicks;
	};
	const FCase Cases[] = {
		{FVector2D(5, 5), TEXT("Badge"), TEXT("click Badge, click Menu")},
		{FVector2D(20, 50), TEXT("Menu"), TEXT("click Menu")},
		{FVector2D(70, 50), TEXT("Back"), TEXT("click Back")},
		// Edges: left and top inside, right and bottom outside.
		{FVector2D(0, 0), TEXT("Badge"), TEXT("click Badge, click Menu")},
		{FVector2D(100, 50), TEXT("-"), TEXT("")},
		{FVector2D(Nan, 5), TEXT("-"), TEXT("")},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(Utf8(C.Point.ToString()));
		const FHUDHitBox* Top = HUD->GetHitBoxAtCoordinates(C.Point);
		EXPECT_EQ(Utf8(Top ? Top->GetName().ToString() : FString(TEXT("-"))), Utf8(C.Topmost));
		EXPECT_EQ(HUD->UpdateAndDispatchHitBoxClickEvents(C.Point, IE_Pressed), *C.Clicks != 0);
		EXPECT_EQ(Utf8(HUD->TakeLog()), Utf8(C.Clicks));
	}
	EXPECT_TRUE(HUD->UpdateAndDispatchHitBoxClickEvents(FVector2D(70, 50), IE_Released));
	EXPECT_EQ(Utf8(HUD->TakeLog()), "release Back");
	EXPECT_FALSE(HUD->UpdateAndDispatchHitBoxClickEvents(FVector2D(70, 50), IE_Axis));
	const FHUDHitBox* Consuming = HUD->GetHitBoxAtCoordinates(FVector2D(5, 5), true);
	EXPECT_EQ(Utf8(Consuming ? Consuming->GetName().ToString() : FString()), "Menu");

	// The cursor moving: entering and leaving, once each.
	HUD->UpdateHitBoxCandidates({FVector2D(70, 50)});
	EXPECT_EQ(Utf8(HUD->TakeLog()), "over Back");
	HUD->UpdateHitBoxCandidates({FVector2D(75, 50)});
	EXPECT_EQ(Utf8(HUD->TakeLog()), "");
	EXPECT_TRUE(HUD->AnyCurrentHitBoxHovered());
	HUD->UpdateHitBoxCandidates({FVector2D(5, 5)});
	EXPECT_EQ(Utf8(HUD->TakeLog()), "out Back, over Badge, over Menu");
	HUD->UpdateHitBoxCandidates({});
	EXPECT_FALSE(HUD->AnyCurrentHitBoxHovered());
	EXPECT_EQ(HUD->TakeLog().Len() > 0, true);

	// A frame without the HUD shown has no boxes.
	HUD->bShowHUD = false;
	HUD->PostRender();
	EXPECT_EQ(HUD->GetHitBoxes().Num(), 0);
	EXPECT_FALSE(HUD->UpdateAndDispatchHitBoxClickEvents(FVector2D(5, 5), IE_Pressed));
}
