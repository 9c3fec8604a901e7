// A widget component's page drawn into its render target by the off-screen renderer: regions of
// colour where its borders are, text where its label is, the target following the draw size.
#include "Components/Border.h"
#include "Components/Image.h"
#include "Engine/Texture2D.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Actor.h"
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

TEST_F(WidgetPicture, ARoundedBrushWithAPictureDrawsThePictureInsideItsCorners)
{
	// A 2 x 1 texture, red then blue; the brush shows its right half, with corners of radius 20.
	TArray<FColor> Pixels = {FColor(255, 0, 0, 255), FColor(0, 0, 255, 255)};
	UTexture2D* Picture = UTexture2D::CreateTransient(2, 1, PF_B8G8R8A8);
	ASSERT_NE(Picture, nullptr);
	uint8* Data = static_cast<uint8*>(Picture->GetPlatformData()->Mips[0].BulkData.Lock(LOCK_READ_WRITE));
	for (int32 I = 0; I < 2; ++I)
	{
		Data[I * 4 + 0] = Pixels[I].B;
		Data[I * 4 + 1] = Pixels[I].G;
		Data[I * 4 + 2] = Pixels[I].R;
		Data[I * 4 + 3] = Pixels[I].A;
	}
	Picture->GetPlatformData()->Mips[0].BulkData.Unlock();
	Picture->SRGB = false;
	Picture->Filter = TF_Nearest;
	Picture->UpdateResource();
	FSlateBrush Brush;
	Brush.DrawAs = ESlateBrushDrawType::RoundedBox;
	Brush.OutlineSettings = FSlateBrushOutlineSettings(FVector4(20.0, 20.0, 20.0, 20.0), FSlateColor(FLinearColor::Transparent), 0.f);
	Brush.SetResourceObject(Picture);
	Brush.SetUVRegion(FBox2D(FVector2D(0.5, 0.0), FVector2D(1.0, 1.0)));
	UImage* Image = NewObject<UImage>(Test->GetWorld());
	Image->SetBrush(Brush);

	UTextureRenderTarget2D* Target = FWidgetRenderer::CreateTargetFor(FVector2D(128.0, 64.0), TF_Nearest, false);
	FWidgetRenderer Renderer(false, true);
	Renderer.DrawWidget(Target, Image->TakeWidget(), 1.f, FVector2D(128.0, 64.0), 0.f);
	ASSERT_EQ(Renderer.GetNumWrites(), 1);
	EXPECT_GT(Fraction(*Target, 0.25, 0.25, 0.75, 0.75, IsBlue), 0.95) << "the region's half of the picture, not a white box";
	EXPECT_EQ(Fraction(*Target, 0.0, 0.0, 0.5, 1.0, IsRed), 0.0);
	EXPECT_LT(Fraction(*Target, 0.0, 0.0, 0.03, 0.06, [](const FLinearColor& C) { return C.A > 0.5f; }), 0.05) << "the corner is cut";
}
