// The loading root as drawn: the progress screen while a package loads, and the error state, where the
// plain backdrop in the main background colour hides the progress and the error dialog sits over it.
#include "../Play/PlayTestWorld.h"
#include "WidgetPicture.h"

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
