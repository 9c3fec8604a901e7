// The loading root as drawn: the progress screen while a package loads, the error state, where the
// plain backdrop in the main background colour hides the progress and the error dialog sits over it,
// and the window's own drag strip and buttons where the window has no title bar of the system's.
#include "../Play/PlayTestWorld.h"
#include "WidgetPicture.h"
#include "../NewPortalUI/PortalDesktopWindow.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"

#include "GUI/Loading/VornicLoadingRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "System/VornicRIZiziriGlobals.h"

#include <gtest/gtest.h>

TEST(LoadingRootPicture, TheErrorStateDrawsItsDialogOverThePlainBackdrop)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	const VornicWidgetPicture::FSlateScope Slate;
	VornicPlayTests::FPlayWorld Play;
	UVornicLoadingRoot* Root = CreateWidget<UVornicLoadingRoot>(Play.LocalController);
	ASSERT_NE(Root, nullptr);
	UVornicLoadingController* Dialogs = NewObject<UVornicLoadingController>();
	Dialogs->Init(Root);
	const FVector2D Size(1280.0, 720.0);

	Root->ReportProgress(40);
	Root->ReportProgressInfo(TEXT("ReadingPackage"), TEXT("Node 3 of 9"));
	const FRenderedImage Progress = VornicWidgetPicture::Draw(Root, Size, 3, 0.05f);
	ASSERT_TRUE(Progress.IsValid());
	RendererTest::Dump(Progress, TEXT("loading_root_progress"));

	Dialogs->ShowErrorMessage(TEXT("The package could not be read."));
	ASSERT_NE(Dialogs->GetErrorModal(), nullptr);
	const FRenderedImage Error = VornicWidgetPicture::Draw(Root, Size, 3, 0.05f);
	ASSERT_TRUE(Error.IsValid());
	RendererTest::Dump(Error, TEXT("loading_root_error"));

	// The corners and the floor of the progress screen show the backdrop's colour; the middle shows
	// the dialog, not the backdrop.
	const FColor Backdrop = BACKGROUND_MAIN_COLOR.ToFColor(true);
	const TArray<FColor> Bytes = Error.ToColors(true);
	const auto Near = [](const FColor& A, const FColor& B, int32 Tolerance) {
		return FMath::Abs(A.R - B.R) <= Tolerance && FMath::Abs(A.G - B.G) <= Tolerance && FMath::Abs(A.B - B.B) <= Tolerance;
	};
	for (const FIntPoint& Corner : {FIntPoint(4, 4), FIntPoint(1275, 715), FIntPoint(640, 700)})
	{
		const FColor Got = Bytes[Corner.Y * Error.Size.X + Corner.X];
		EXPECT_TRUE(Near(Got, Backdrop, 3)) << Corner.X << "," << Corner.Y << " " << TCHAR_TO_UTF8(*Got.ToString());
	}
	const FColor Middle = Bytes[360 * Error.Size.X + 640];
	EXPECT_FALSE(Near(Middle, Backdrop, 3)) << "the dialog covers the middle: " << TCHAR_TO_UTF8(*Middle.ToString());
	EXPECT_FALSE(Near(Progress.ToColors(true)[700 * Error.Size.X + 640], Backdrop, 3)) << "while loading the floor grid shows there";
}

// Without the system's title bar the loading screen carries the window's drag strip across its top
// and the window buttons, at the top right 10 from the edge and 6 from the top, or at the top left in
// a right-to-left culture; their close asks to quit. With the title bar neither shows.
TEST(LoadingRootPicture, TheWindowButtonsSitTopRightOrTopLeftInARightToLeftCultureAndAskToQuit)
{
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	const VornicWidgetPicture::FSlateScope Slate;
	VornicPlayTests::FPlayWorld Play;
	const FString SavedCulture = FInternationalization::Get().GetCurrentCulture()->GetName();
	const FVector2D Size(1280.0, 720.0);
	{
		UVornicLoadingRoot* Framed = CreateWidget<UVornicLoadingRoot>(Play.LocalController);
		ASSERT_TRUE(Framed && Framed->EnsureLayoutBuilt());
		ASSERT_TRUE(Framed->WindowControls && Framed->WindowDragStrip);
		EXPECT_EQ(Framed->WindowControls->GetVisibility(), ESlateVisibility::Collapsed);
		EXPECT_EQ(Framed->WindowDragStrip->GetVisibility(), ESlateVisibility::Collapsed);
	}
	VornicNewPortalTests::FPortalDesktopWindowScope Desktop(Play.Viewport);
	for (const TCHAR* Culture : {TEXT("en"), TEXT("ar")})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Culture));
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(Culture));
		UVornicLoadingRoot* Root = CreateWidget<UVornicLoadingRoot>(Play.LocalController);
		ASSERT_NE(Root, nullptr);
		Root->ReportProgress(40);
		const FRenderedImage Picture = VornicWidgetPicture::Draw(Root, Size, 3, 0.05f);
		ASSERT_TRUE(Picture.IsValid());
		RendererTest::Dump(Picture, *(FString(TEXT("loading_root_window_buttons_")) + Culture));
		ASSERT_TRUE(Root->WindowControls && Root->WindowDragStrip);
		ASSERT_NE(Root->WindowControls->CloseButton, nullptr);
		const FGeometry& Buttons = Root->WindowControls->GetCachedGeometry();
		const FVector2D TopLeft = Buttons.GetAbsolutePosition();
		const FVector2D Extent = Buttons.GetAbsoluteSize();
		EXPECT_GT(Extent.X, 90.0) << "three buttons of 34";
		EXPECT_NEAR(TopLeft.Y, 6.0, 0.5);
		if (FString(Culture) == TEXT("ar"))
		{
			EXPECT_NEAR(TopLeft.X, 10.0, 0.5);
		}
		else
		{
			EXPECT_NEAR(TopLeft.X + Extent.X, Size.X - 10.0, 0.5);
		}
		const FGeometry& Strip = Root->WindowDragStrip->GetCachedGeometry();
		EXPECT_NEAR(Strip.GetAbsoluteSize().X, Size.X, 0.5);
		EXPECT_NEAR(Strip.GetAbsoluteSize().Y, 44.0, 0.5);
		EXPECT_NEAR(Strip.GetAbsolutePosition().Y, 0.0, 0.5);

		// The close button is drawn: its glyph's pixels differ from the bar around it.
		const TArray<FColor> Bytes = Picture.ToColors(true);
		const FGeometry& Close = Root->WindowControls->CloseButton->GetCachedGeometry();
		const FVector2D Middle = Close.GetAbsolutePosition() + Close.GetAbsoluteSize() * 0.5;
		int32 Differing = 0;
		const FColor Corner = Bytes[int32(Close.GetAbsolutePosition().Y + 1) * Picture.Size.X + int32(Close.GetAbsolutePosition().X + 1)];
		for (int32 Dy = -5; Dy <= 5; ++Dy)
		{
			for (int32 Dx = -5; Dx <= 5; ++Dx)
			{
				const FColor Pixel = Bytes[int32(Middle.Y + Dy) * Picture.Size.X + int32(Middle.X + Dx)];
				Differing += (FMath::Abs(Pixel.R - Corner.R) + FMath::Abs(Pixel.G - Corner.G) + FMath::Abs(Pixel.B - Corner.B)) > 60 ? 1 : 0;
			}
		}
		EXPECT_GT(Differing, 6) << "the close glyph is drawn";

		int32 Quits = 0;
		Root->OnQuitRequested.AddLambda([&Quits]() { ++Quits; });
		Root->WindowControls->CloseButton->OnClicked.Broadcast();
		EXPECT_EQ(Quits, 1);
	}
	FInternationalization::Get().SetCurrentCulture(SavedCulture);
}
