// A widget component's page drawn into its render target by the off-screen renderer: regions of
// colour where its borders are, text where its label is, the target following the draw size.
#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Actor.h"
#include "RendererTestScene.h"
#include "Styling/CoreStyle.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// The share of the pixels of a rectangle (fractions of the picture) that pass a test.
	template <typename TestT>
	double Fraction(const UTextureRenderTarget2D& Target, double X0, double Y0, double X1, double Y1, TestT&& Test)
	{
		const TArray<FLinearColor>& Pixels = Target.GetPixels();
		const int32 W = Target.SizeX;
		const int32 H = Target.SizeY;
		int32 Passed = 0;
		int32 Count = 0;
		for (int32 Y = int32(Y0 * H); Y < int32(Y1 * H); ++Y)
		{
			for (int32 X = int32(X0 * W); X < int32(X1 * W); ++X)
			{
				Passed += Test(Pixels[Y * W + X]) ? 1 : 0;
				++Count;
			}
		}
		return Count > 0 ? double(Passed) / Count : 0.0;
	}

	bool IsBlue(const FLinearColor& C) { return C.B > 0.9f && C.R < 0.1f && C.G < 0.1f && C.A > 0.9f; }
	bool IsRed(const FLinearColor& C) { return C.R > 0.9f && C.B < 0.1f && C.G < 0.1f && C.A > 0.9f; }
	// Text is white over the blue border: anything with red and green in it.
	bool IsInk(const FLinearColor& C) { return C.R > 0.3f && C.G > 0.3f; }
}

// The page of the tests: left half a blue border with a white label at its top left, right half a
// red border, on a 128 x 64 widget component that has been ticked once.
class WidgetPicture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!RendererTest::EnsureHeadlessRenderer())
		{
			GTEST_SKIP() << "No EGL device can be opened in this environment";
		}
		FSlateApplication::Create();
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		Test = MakeUnique<FTestWorld>(Options);
		UWorld* World = Test->GetWorld();

		UHorizontalBox* Row = NewObject<UHorizontalBox>(World);
		UBorder* Left = NewObject<UBorder>(World);
		Left->SetBrushColor(FLinearColor(0.f, 0.f, 1.f, 1.f));
		Left->SetPadding(FMargin(2.f));
		Left->SetHorizontalAlignment(HAlign_Left);
		Left->SetVerticalAlignment(VAlign_Top);
		UTextBlock* Label = NewObject<UTextBlock>(World);
		Label->SetText(FText::FromString(TEXT("HI")));
		Label->SetFont(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 12));
		Label->SetColorAndOpacity(FSlateColor(FLinearColor::White));
		Left->SetContent(Label);
		UBorder* Right = NewObject<UBorder>(World);
		Right->SetBrushColor(FLinearColor(1.f, 0.f, 0.f, 1.f));
		Row->AddChildToHorizontalBox(Left)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));
		Row->AddChildToHorizontalBox(Right)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));

		AActor* Panel = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
		Component = NewObject<UWidgetComponent>(Panel);
		Panel->SetRootComponent(Component);
		Component->SetDrawSize(FVector2D(128, 64));
		Component->SetSlateWidget(Row->TakeWidget());
		Component->RegisterComponent();
		Test->Tick();
		bStarted = true;
	}

	void TearDown() override
	{
		if (bStarted)
		{
			Component = nullptr;
			Test.Reset();
			FSlateApplication::Shutdown();
		}
	}

	TUniquePtr<FTestWorld> Test;
	UWidgetComponent* Component = nullptr;
	bool bStarted = false;
};

TEST_F(WidgetPicture, BordersLandWhereTheyWereLaidOut)
{
	UTextureRenderTarget2D* Target = Component->GetRenderTarget();
	ASSERT_NE(Target, nullptr);
	EXPECT_EQ(Target->SizeX, 128);
	EXPECT_EQ(Target->SizeY, 64);
	EXPECT_GT(Fraction(*Target, 0.0, 0.5, 0.5, 1.0, IsBlue), 0.95);
	EXPECT_GT(Fraction(*Target, 0.5, 0.0, 1.0, 1.0, IsRed), 0.95);
}

TEST_F(WidgetPicture, TextLandsWhereItWasLaidOut)
{
	UTextureRenderTarget2D* Target = Component->GetRenderTarget();
	ASSERT_NE(Target, nullptr);
	// The label is in the blue half's top left corner and nowhere else.
	EXPECT_GT(Fraction(*Target, 0.0, 0.0, 0.25, 0.4, IsInk), 0.05);
	EXPECT_EQ(Fraction(*Target, 0.25, 0.5, 1.0, 1.0, IsInk), 0.0);
}

TEST_F(WidgetPicture, TheTargetFollowsTheDrawSizeAndManualRedraws)
{
	UTextureRenderTarget2D* Target = Component->GetRenderTarget();
	ASSERT_NE(Target, nullptr);
	// A new draw size gives the target that size when it is next asked for; a manually redrawn
	// page is painted only when a redraw is asked for.
	Component->SetDrawSize(FVector2D(32, 16));
	Test->Tick();
	ASSERT_EQ(Component->GetRenderTarget(), Target);
	EXPECT_EQ(Target->SizeX, 32);
	EXPECT_EQ(Target->SizeY, 16);
	EXPECT_GT(Fraction(*Target, 0.75, 0.0, 1.0, 1.0, IsRed), 0.95);
	Component->SetManuallyRedraw(true);
	const int32 Painted = Component->GetPaintCount();
	Test->TickFrames(3);
	EXPECT_EQ(Component->GetPaintCount(), Painted);
	Component->RequestRedraw();
	Test->Tick();
	EXPECT_EQ(Component->GetPaintCount(), Painted + 1);
}
