// A widget component's page drawn into its render target by the off-screen renderer: regions of
// colour where its borders are, text where its label is, the target following the draw size.
#include "Components/Border.h"
#include "Components/BorderSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "Engine/Texture2D.h"
#include "GameFramework/Actor.h"
#include "ImageUtils.h"
#include "RendererTestScene.h"
#include "Slate/WidgetRenderer.h"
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

	bool IsGreen(const FLinearColor& C) { return C.G > 0.9f && C.R < 0.1f && C.B < 0.1f && C.A > 0.9f; }
	bool IsYellow(const FLinearColor& C) { return C.R > 0.9f && C.G > 0.9f && C.B < 0.1f && C.A > 0.9f; }
	bool IsClear(const FLinearColor& C) { return C.A < 0.05f; }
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

TEST_F(WidgetPicture, AWidgetRendererLaysOutAtTheDrawSizeOverTheScaleAndPaintsAtTheDrawSize)
{
	// A blue column 32 units wide, then red: at scale 2 into 256 x 128 pixels the blue is the first
	// 64 pixels (a quarter), as if laid out at 128 x 64.
	UWorld* World = Test->GetWorld();
	UHorizontalBox* Row = NewObject<UHorizontalBox>(World);
	USizeBox* Column = NewObject<USizeBox>(World);
	Column->SetWidthOverride(32.f);
	UBorder* Blue = NewObject<UBorder>(World);
	Blue->SetBrushColor(FLinearColor(0.f, 0.f, 1.f, 1.f));
	Column->SetContent(Blue);
	UBorder* Red = NewObject<UBorder>(World);
	Red->SetBrushColor(FLinearColor(1.f, 0.f, 0.f, 1.f));
	Row->AddChildToHorizontalBox(Column);
	Row->AddChildToHorizontalBox(Red)->SetSize(FSlateChildSize(ESlateSizeRule::Fill));

	UTextureRenderTarget2D* Target = FWidgetRenderer::CreateTargetFor(FVector2D(255.2, 128.0), TF_Bilinear, false);
	ASSERT_NE(Target, nullptr);
	EXPECT_EQ(Target->SizeX, 256) << "sizes round up";
	EXPECT_EQ(Target->SizeY, 128);
	EXPECT_EQ(Target->Filter, TF_Bilinear);
	FWidgetRenderer Renderer(false, true);
	Renderer.DrawWidget(Target, Row->TakeWidget(), 2.f, FVector2D(256.0, 128.0), 0.f);
	ASSERT_EQ(Renderer.GetNumWrites(), 1);
	EXPECT_GT(Fraction(*Target, 0.0, 0.0, 0.24, 1.0, IsBlue), 0.95);
	EXPECT_GT(Fraction(*Target, 0.26, 0.0, 1.0, 1.0, IsRed), 0.95);

	// Nothing is drawn for a size below a pixel or a scale that is not positive; the widget is not
	// kept by the renderer's window, so it can be shown elsewhere.
	for (const TPair<float, FVector2D>& Bad : {TPair<float, FVector2D>(2.f, FVector2D(0.5, 10.0)), TPair<float, FVector2D>(0.f, FVector2D(10.0, 10.0)),
			 TPair<float, FVector2D>(-1.f, FVector2D(10.0, 10.0))})
	{
		Renderer.DrawWidget(Target, Row->TakeWidget(), Bad.Key, Bad.Value, 0.f);
	}
	Renderer.DrawWidget(nullptr, Row->TakeWidget(), 1.f, FVector2D(10.0, 10.0), 0.f);
	EXPECT_EQ(Renderer.GetNumDraws(), 1);
	Component->SetSlateWidget(Row->TakeWidget());
	Test->Tick();
	UTextureRenderTarget2D* Shown = Component->GetRenderTarget();
	ASSERT_NE(Shown, nullptr);
	EXPECT_GT(Fraction(*Shown, 0.0, 0.0, 0.24, 1.0, IsBlue), 0.95) << "the same widget on a component of 128 x 64";
}

// A known picture (red, green, blue and yellow quarters) in a rounded box: each quarter's pixels
// where the box lies, nothing outside its rounded corners, and a UV region choosing the right half.
TEST_F(WidgetPicture, ARoundedBoxDrawsItsPictureInsideItsRoundedCorners)
{
	UTexture2D* Picture = FImageUtils::ImportFileAsTexture2D(TEXT(VORNIC_TEST_DIR "/Fixtures/quadrants.png"));
	ASSERT_NE(Picture, nullptr);
	const auto Draw = [this, Picture](const FBox2D& Region) {
		FSlateBrush Brush;
		Brush.DrawAs = ESlateBrushDrawType::RoundedBox;
		Brush.TintColor = FSlateColor(FLinearColor::White);
		Brush.OutlineSettings = FSlateBrushOutlineSettings(FVector4(32.0, 32.0, 32.0, 32.0));
		Brush.OutlineSettings.RoundingType = ESlateBrushRoundingType::FixedRadius;
		Brush.SetResourceObject(Picture);
		Brush.SetImageSize(FVector2D(64.0, 64.0));
		Brush.SetUVRegion(Region);
		UImage* Image = NewObject<UImage>(Test->GetWorld());
		Image->SetBrush(Brush);
		UTextureRenderTarget2D* Target = FWidgetRenderer::CreateTargetFor(FVector2D(128.0, 128.0), TF_Bilinear, false);
		FWidgetRenderer Renderer(false, true);
		Renderer.DrawWidget(Target, Image->TakeWidget(), 1.f, FVector2D(128.0, 128.0), 0.f);
		return Target;
	};

	const UTextureRenderTarget2D* Whole = Draw(FBox2D(ForceInit));
	ASSERT_NE(Whole, nullptr);
	EXPECT_GT(Fraction(*Whole, 0.2, 0.2, 0.45, 0.45, IsRed), 0.95);
	EXPECT_GT(Fraction(*Whole, 0.55, 0.2, 0.8, 0.45, IsGreen), 0.95);
	EXPECT_GT(Fraction(*Whole, 0.2, 0.55, 0.45, 0.8, IsBlue), 0.95);
	EXPECT_GT(Fraction(*Whole, 0.55, 0.55, 0.8, 0.8, IsYellow), 0.95);
	// The corners of radius 32 leave the picture's corner pixels empty.
	for (const FVector2D& Corner : {FVector2D(0.0, 0.0), FVector2D(0.94, 0.0), FVector2D(0.0, 0.94), FVector2D(0.94, 0.94)})
	{
		EXPECT_EQ(Fraction(*Whole, Corner.X, Corner.Y, Corner.X + 0.06, Corner.Y + 0.06, IsClear), 1.0) << Corner.X << ", " << Corner.Y;
	}

	const UTextureRenderTarget2D* RightHalf = Draw(FBox2D(FVector2D(0.5, 0.0), FVector2D(1.0, 1.0)));
	ASSERT_NE(RightHalf, nullptr);
	EXPECT_GT(Fraction(*RightHalf, 0.2, 0.2, 0.8, 0.45, IsGreen), 0.95);
	EXPECT_GT(Fraction(*RightHalf, 0.2, 0.55, 0.8, 0.8, IsYellow), 0.95);
}

// A border lays its child out by the alignment set on the child's slot (as by the border's own).
TEST_F(WidgetPicture, ABordersSlotAlignmentPlacesItsChild)
{
	UWorld* World = Test->GetWorld();
	UBorder* Frame = NewObject<UBorder>(World);
	Frame->SetBrushColor(FLinearColor(0.f, 0.f, 1.f, 1.f));
	Frame->SetPadding(FMargin(0.f));
	USizeBox* Box = NewObject<USizeBox>(World);
	Box->SetWidthOverride(16.f);
	Box->SetHeightOverride(16.f);
	UBorder* Dot = NewObject<UBorder>(World);
	Dot->SetBrushColor(FLinearColor(1.f, 0.f, 0.f, 1.f));
	Box->SetContent(Dot);
	UBorderSlot* Slot = Cast<UBorderSlot>(Frame->AddChild(Box));
	ASSERT_NE(Slot, nullptr);
	Slot->SetHorizontalAlignment(HAlign_Center);
	Slot->SetVerticalAlignment(VAlign_Center);
	UTextureRenderTarget2D* Target = FWidgetRenderer::CreateTargetFor(FVector2D(64.0, 64.0), TF_Bilinear, false);
	FWidgetRenderer Renderer(false, true);
	Renderer.DrawWidget(Target, Frame->TakeWidget(), 1.f, FVector2D(64.0, 64.0), 0.f);
	EXPECT_GT(Fraction(*Target, 0.4, 0.4, 0.6, 0.6, IsRed), 0.95) << "the child is in the middle";
	EXPECT_GT(Fraction(*Target, 0.0, 0.0, 0.2, 0.2, IsBlue), 0.95) << "not at the top left";
}
